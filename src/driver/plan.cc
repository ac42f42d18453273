// The plan of a run: the run's readers and lookups, and no station run.
#include "driver/plan.h"

#include <array>
#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/fpu.h"
#include "common/parm.h"
#include "common/units.h"
#include "driver/lists.h"
#include "driver/run_list.h"
#include "driver/run_outputs.h"
#include "driver/site.h"
#include "driver/station_files.h"
#include "driver/station_name.h"
#include "driver/statistics.h"

namespace vork {

namespace {

// `text` as a JSON string; a byte from 0x80 stands for the character of
// that code point (the Latin-1 reading), so that every name comes back as
// its bytes.
void AppendString(std::string_view text, std::string* out) {
  out->push_back('"');
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(ch);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out->append(escape);
    } else {
      out->push_back(ch);
    }
  }
  out->push_back('"');
}

void AppendMember(const char* key, std::string_view file, std::string* out) {
  out->append(", \"").append(key).append("\": ");
  AppendString(file, out);
}

void AppendNumber(const char* key, int32_t value, std::string* out) {
  out->append(", \"").append(key).append("\": ").append(std::to_string(value));
}

// The observed files opened so far: one may be large, and a file that
// opened once opens again.
std::set<std::string> observed_opened;

// One station as RunStation reads it, up to the opening of its files.
void PlanStation(const RunListEntry& entry, std::string* out) {
  OpenStationInputs(entry, &observed_opened);
  const std::string site(UnitFileName(KR(1)));
  const std::string observed(WEATHER_FILE_NAME.Trimmed());

  out->append("{\"name\": ");
  AppendString(STATION_NAME.Trimmed(), out);
  AppendNumber("line", entry.line, out);
  AppendNumber("site", entry.ISIT, out);
  AppendNumber("wpm1", entry.IWP1, out);
  AppendNumber("wind", entry.IWND, out);
  AppendNumber("seed_cycles", SEED_CYCLES, out);
  out->append(", \"reads\": {\"site\": ");
  AppendString(site, out);
  if (OBSERVED_CODE > 0) AppendMember("observed", observed, out);
  AppendMember("wpm1", UnitFileName(KR(8)), out);
  AppendMember("wind", UnitFileName(KR(9)), out);
  out->append("}, \"writes\": [");
  const std::array<std::string, 3> writes = StationFileNames(STATION_NAME.view());
  for (size_t k = 0; k < writes.size(); ++k) {
    if (k > 0) out->append(", ");
    AppendString(writes[k], out);
  }
  out->append("]}");
}

}  // namespace

void OpenStationInputs(const RunListEntry& entry, std::set<std::string>* observed_opened) {
  CheckStationName(STATION_NAME);
  RightJustify(STATION_NAME);
  SetStationDefaults();
  LookupSite(entry.ISIT);
  ReadSiteTitles();
  ReadSiteControl();
  ReadSiteParameters();
  const std::string observed(WEATHER_FILE_NAME.Trimmed());
  if (OBSERVED_CODE > 0 && observed_opened->count(observed) == 0) {
    OpenInput(KR(2), WEATHER_FILE_NAME.view());
    observed_opened->insert(observed);
  }
  LookupWpm1(entry.IWP1);
  OpenWpm1File();
  LookupWind(entry.IWND, WindLookup::kQuiet);
  OpenInput(KR(9), WIND_FILE_NAME.view());
}

namespace {

std::string Plan() {
  OpenRunFiles();
  CheckRunOutputs();
  std::string out = "{\"reads\": {\"run-list\": ";
  AppendString(UnitFileName(KR(3)), &out);
  AppendMember("file-list", UnitFileName(KR(5)), &out);
  AppendMember("site-list", UnitFileName(KR(4)), &out);
  AppendMember("wpm1-list", UnitFileName(KR(6)), &out);
  AppendMember("wind-list", UnitFileName(KR(7)), &out);
  out.append("},\n\"stations\": [");
  RunListEntry entry;
  for (int32_t n = 0; ReadRunListEntry(&STATION_NAME, &entry); ++n) {
    out.append(n == 0 ? "\n" : ",\n");
    PlanStation(entry, &out);
  }
  out.append("\n]}\n");
  return out;
}

}  // namespace

int PrintPlan() {
  EnableFlushToZero();  // as the run: the nearest lookups' distances
  try {
    const std::string plan = Plan();
    CloseAllUnits();
    const bool written = std::fwrite(plan.data(), 1, plan.size(), stdout) == plan.size();
    if (written && std::fflush(stdout) == 0) return 0;
    ReportErrorLine("write error, standard output");
  } catch (const RunError& e) {
    if (!e.reported()) ReportErrorLine(e.what());
  } catch (const std::exception& e) {
    ReportErrorLine(e.what());
  }
  return 1;
}

}  // namespace vork
