// vork-plot-data: the records vork-plot draws, read by the programs' own
// readers and written as tab-separated lines, so that the pictures show
// exactly what vork-stats calibrates from and what vork-export exports.
//
//   vork-plot-data observed FILE   observed daily records as vork-stats reads
//                                  them: year month day rad tmax tmin rain rh
//                                  dewpoint wind_speed wind_dir ("nan" where
//                                  a day has no value)
//   vork-plot-data daily NAME.DLY  the days of a vork daily file: year month
//                                  day and its nine values as the file has them
//
// Exit status 0, or 1 with one line on standard error naming file and line.
#include <cstdio>
#include <string>

#include "export/daily_file.h"
#include "stats/daily_records.h"

namespace {

int Observed(const char* path) {
  vork::stats::ReadResult result;
  std::string error;
  if (!vork::stats::ReadObservedFile(path, &result, &error)) {
    std::fprintf(stderr, "%s\n", vork::exporter::Printable(error).c_str());
    return 1;
  }
  std::string out = "year\tmonth\tday\trad\ttmax\ttmin\train\trh\tdewpoint\twind_speed\twind_dir\n";
  char buf[64];
  for (const vork::stats::DailyRecord& r : result.records) {
    std::snprintf(buf, sizeof buf, "%d\t%d\t%d", r.year, r.month, r.day);
    out += buf;
    for (int k = 0; k < vork::stats::kVarCount; ++k) {
      if (r.have[k]) {
        std::snprintf(buf, sizeof buf, "\t%.9g", static_cast<double>(r.value[k]));
        out += buf;
      } else {
        out += "\tnan";
      }
    }
    out += '\n';
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Daily(const char* path) {
  vork::exporter::DailyReader in;
  std::string error;
  if (!in.Open(path, &error)) {
    std::fprintf(stderr, "%s\n", vork::exporter::Printable(error).c_str());
    return 1;
  }
  std::string out = "year\tmonth\tday\trad\ttmax\ttmin\tprcp\trh\twind\twind_dir\ttemp3\tshortfall\n";
  vork::exporter::Day d;
  char buf[64];
  while (in.Next(&d, &error)) {
    std::snprintf(buf, sizeof buf, "%d\t%d\t%d", d.year, d.month, d.day);
    out += buf;
    for (int k = 0; k < vork::exporter::kValueCount; ++k) {
      out += '\t';
      out.append(d.Text(k));
    }
    out += '\n';
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", vork::exporter::Printable(error).c_str());
    return 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "observed") return Observed(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "daily") return Daily(argv[2]);
  std::fputs("usage: vork-plot-data observed FILE | daily NAME.DLY\n", argc == 2 ? stdout : stderr);
  return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
}
