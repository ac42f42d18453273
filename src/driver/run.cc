// The driver: start-up, the station loop and the end of the run.
#include "driver/run.h"

#include <cstdio>
#include <exception>
#include <string>

#include "common/errors.h"
#include "common/fpu.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "driver/lists.h"
#include "driver/page_header.h"
#include "driver/site.h"
#include "driver/station_name.h"
#include "driver/statistics.h"
#include "generators/random.h"
#include "generators/wind_params.h"
#include "params/prepare.h"
#include "simulation/simulate.h"
#include "simulation/summary.h"

namespace vork {

namespace {

void RunStation(int32_t ISIT, int32_t IWP1, int32_t IWND) {
  static const Layout kEcho(R"L((1X,A5,4X,A20))L");
  static const Layout kErrRecord(R"L((A80))L");
  Write(kConsoleUnit, kEcho, {"ASTN", STATION_NAME});
  CheckStationName(STATION_NAME);
  RightJustify(STATION_NAME);
  OpenOutput(KW(1), std::string(STATION_NAME.view()) + ".OUT");
  OpenOutput(KW(2), std::string(STATION_NAME.view()) + ".DLY");
  OpenOutput(KW(3), std::string(STATION_NAME.view()) + ".ERR");
  ATIMER(0);
  SetStationDefaults();
  AINIX();

  LookupSite(ISIT);
  ReadSiteTitles();
  APAGE(0);
  Write(KW(3), kErrRecord, {STATION_NAME});
  ReadSiteControl();
  WriteGeneralInformation();
  ReadSiteParameters();

  LookupWpm1(IWP1);
  ReadWpm1File();
  WriteSiteBlock();
  LookupWind(IWND);
  OpenWindFile();
  SetLatitudeTerms();

  PrepareParameters();
  PrepareWind();
  SetUpSeeds();
  AINLZ();

  SetUpBeginDate(IMO, IDA);
  BSIM();
  WriteSummary();
}

void Run() {
  for (int32_t k = 1; k <= 9; ++k) KR(k) = 10 + k;
  for (int32_t k = 1; k <= 3; ++k) KW(k) = 30 + k;
  OpenInput(KR(3), "VORKRUN.DAT");
  OpenInput(KR(5), "VORKFILE.DAT");
  OpenListFiles();
  // Kept across lines: an empty free-form value leaves the previous one.
  int32_t ISIT = 0;
  int32_t IWP1 = 0;
  int32_t IWND = 0;
  for (;;) {
    ReadFreeForm(KR(3), {STATION_NAME, ISIT, IWP1, IWND});
    if (ISIT == 0) break;
    RunStation(ISIT, IWP1, IWND);
  }
  CloseUnit(KR(1));
  CloseUnit(KR(2));
  CloseUnit(KW(1));
  CloseUnit(KW(2));
  CloseUnit(KW(3));
  CloseAllUnits();
}

void ReportFailure(const char* message) {
  std::fflush(stdout);  // console lines before the error line
  // One line on the terminal whatever a file held: a CR, a tab or an escape
  // sequence read from it is shown as \xNN.
  std::string line;
  for (const char* p = message; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      line += hex;
    } else {
      line += *p;
    }
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

int RunMain() {
  EnableFlushToZero();
  try {
    Run();
    return 0;
  } catch (const std::exception& e) {  // a RunError, or what the library itself throws
    ReportFailure(e.what());
  }
  // Earlier stations' output is still buffered: it must reach the disk.
  // Only the failed station's files can fail here, and its failure has been
  // reported in one line already (often this same write error).
  try {
    CloseAllUnits();
  } catch (const RunError&) {
  }
  return 1;
}

}  // namespace vork
