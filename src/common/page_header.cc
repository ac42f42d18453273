// Run clock, report page header and the general-information block.
#include "common/page_header.h"

#include <ctime>

#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

// Takes one snapshot of the clock for APAGE to print, so it has to run before the first page
// header; flag has no effect.
void ATIMER(int32_t flag) {
  (void)flag;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0: May 2024 arrives as 124 and 4 and is stored as
  // 2024 and 5.
  RUN_YEAR = static_cast<int32_t>(local.tm_year) + 1900;
  RUN_MONTH = static_cast<int32_t>(local.tm_mon) + 1;
  RUN_DAY = static_cast<int32_t>(local.tm_mday);
  START_HOUR = static_cast<int32_t>(local.tm_hour);
  START_MINUTE = static_cast<int32_t>(local.tm_min);
  // A leap second (60) would not fit the two-column field's meaning.
  START_SECOND = static_cast<int32_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
}

void APAGE(int32_t flag) {
  static const Layout kStamp(R"L(("1",/,T5,"VORK1101",2X,3I4,2X,2(I2,":"),I2))L");
  // The inner group holds one title. By Fortran format reversion the next title restarts at that
  // group, so each gets its own record and the leading slash acts only once.
  static const Layout kTitles(R"L((/,1(10X,A80)))L");
  static const Layout kFileName(R"L((5X,A12))L");
  Write(KW(1), kStamp,
        {RUN_YEAR, RUN_MONTH, RUN_DAY, START_HOUR, START_MINUTE, START_SECOND});
  Write(KW(1), kTitles, {TITLE(1), TITLE(2), TITLE(3)});
  Write(KW(1), kFileName, {SITE_FILE_NAME});
  if (flag != 0) {
    Write(KW(1), kFileName, {WPM1_FILE_NAME});
    Write(KW(1), kFileName, {WIND_FILE_NAME});
  }
}

void WriteGeneralInformation() {
  static const Layout kHeading(
      R"L((/,/,1X,"____________________GENERAL INFORMATION______________________",/))L");
  static const Layout kSubheading(R"L((/,1X,"-----VARIABLE NAMES"))L");
  static const Layout kNumbers(
      R"L((3X,"1",4X,"2",4X,"3",4X,"4",4X,"5",4X,"6",4X,"7",4X,"8",4X,"9",3X,"10",3X,"11",3X,"12",3X,"13",3X,"14",3X,"15",3X,"16",3X,"17",3X,"18",3X,"19",3X,"20"))L");
  // Each label takes 5 columns, the spacing of the numbers above. Output ends with the fifteenth
  // value, leaving five repeats unused. SetStationDefaults must have filled HED.
  static const Layout kLabels(R"L((20(1X,A4)))L");
  Write(KW(1), kHeading);
  Write(KW(1), kSubheading);
  Write(KW(1), kNumbers);
  Write(KW(1), kLabels, {Out(HED(1)), HED(2), HED(3), HED(4), HED(5), HED(6), HED(7),
                         HED(8), HED(9), HED(10), HED(11), HED(12), HED(13), HED(14),
                         HED(15)});
}

}  // namespace vork
