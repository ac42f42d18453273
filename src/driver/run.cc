// The driver: start-up, the station loop and the end of the run.
#include "driver/run.h"

#include <cstdio>
#include <exception>
#include <string>

#include "common/errors.h"
#include "common/fpu.h"
#include "common/layout.h"
#include "common/page_header.h"
#include "common/parm.h"
#include "common/units.h"
#include "driver/lists.h"
#include "driver/plausibility.h"
#include "driver/run_list.h"
#include "driver/run_lock.h"
#include "driver/run_outputs.h"
#include "driver/site.h"
#include "driver/station_files.h"
#include "driver/station_name.h"
#include "driver/statistics.h"
#include "generators/random.h"
#include "generators/wind_params.h"
#include "params/prepare.h"
#include "simulation/daily_output.h"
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
  OpenStationFiles(STATION_NAME.view());
  ResetStarredDays();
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
  OpenObservedFile();
  WarnImplausibleSite();
  WarnSiteFarFromEntry(ISIT);

  LookupWpm1(IWP1);
  ReadWpm1File();
  WarnImplausibleStatistics();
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
  CompleteStationFiles();
  WarnStarredDays();
}

void Run() {
  OpenRunFiles();
  CheckRunOutputs();
#ifdef VORK_DRAW_HOOK
  DrawHookRunStart();
#endif
  RunListEntry entry;
  while (ReadRunListEntry(&STATION_NAME, &entry)) RunStation(entry.ISIT, entry.IWP1, entry.IWND);
#ifdef VORK_DRAW_HOOK
  RenameGroupStationFiles();
#endif
  CloseUnit(KR(1));
  CloseUnit(KR(2));
  CloseAllUnits();
}

}  // namespace

int RunMain() {
  EnableFlushToZero();
  // Held until the failed station's partial files are closed below.
  RunLock lock;
  try {
    lock.Acquire();
    Run();
    return 0;
  } catch (const RunError& e) {
    if (!e.reported()) ReportErrorLine(e.what());
  } catch (const std::exception& e) {  // what the library itself throws
    ReportErrorLine(e.what());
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
