// Site file: records, checks, derived values and the site block.
#include "driver/site.h"

#include <cmath>
#include <string>

#include "common/calendar.h"
#include "common/errors.h"
#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "driver/observed.h"

namespace vork {

namespace {

[[noreturn]] void SiteError(const std::string& what) {
  throw RunError(UnitMessage(what, KR(1)));
}

// The calendar routines index their tables by the month and trust the day,
// so a begin date must be a real day of its year.
void CheckBeginDate() {
  if (IMO < 1 || IMO > 12) {
    SiteError("begin month " + std::to_string(IMO) + " outside 1-12");
  }
  int32_t last = TableMonthDays(IMO);
  if (IMO == 2) last -= LEAP_SHORTFALL;
  if (IDA < 1 || IDA > last) {
    std::string why = "begin day " + std::to_string(IDA) + " outside month " + std::to_string(IMO) +
                      " of " + std::to_string(CUR_YEAR);
    if (IMO == 2 && IDA == 29) {
      why += LEAP_SWITCH > 0 ? " (leap years ignored)" : " (not a leap year)";
    }
    SiteError(why);
  }
}

// Checks the digits exactly as the decoding will read them: from the right,
// at most four, up to the first 0.
void CheckObservedCode() {
  if (OBSERVED_CODE <= 0) return;
  int32_t N = OBSERVED_CODE;
  for (int32_t k = 1; k <= 4; ++k) {
    int32_t digit = N % 10;
    if (digit == 0) return;
    if (digit > 5) {
      SiteError("observed code " + std::to_string(OBSERVED_CODE) + ": digit " +
                std::to_string(digit) + " names no weather variable (1-5)");
    }
    N /= 10;
  }
}

}  // namespace

void ReadSiteTitles() {
  static const Layout kTitles(kSiteTitleLayout);
  OpenInput(KR(1), SITE_FILE_NAME.view());
  Read(KR(1), kTitles, {TITLE(1), TITLE(2), TITLE(3)});
  // The titles are copied into the report: a NUL there would end the line
  // early for every reader in C.
  for (int32_t k = 1; k <= 3; ++k) {
    for (char& c : TITLE(k).c) {
      if (c == '\0') c = ' ';
    }
  }
}

void ReadSiteControl() {
  static const Layout kControl(kSiteControlLayout);
  int32_t unused = 0;
  Read(KR(1), kControl,
       {SIM_YEARS, CUR_YEAR, IMO, IDA, unused, OBSERVED_CODE, SEED_CYCLES, LEAP_SWITCH});
  ALPYR(CUR_YEAR, LEAP_SHORTFALL, LeapSwitchValue(LEAP_SWITCH));
  CheckBeginDate();
  CheckObservedCode();
  BEGIN_DATE_CODE = CUR_YEAR * 10000 + IMO * 100 + IDA;
}

void ReadSiteParameters() {
  static const Layout kParameters(kSiteParametersLayout);
  static const Layout kWeatherFile(kSiteWeatherFileLayout);
  Read(KR(1), kParameters,
       {SITE_LATITUDE, SITE_LONGITUDE, APM, SITE_ELEVATION, YWI, BTA, EXPK, WIND_EXP_PARM});
  if (OBSERVED_CODE > 0) {
    Read(KR(1), kWeatherFile, {WEATHER_FILE_NAME});
  }
  // A value that is not a number fails both tests and stays as read.
  if (WIND_EXP_PARM < 1.0E-10f) WIND_EXP_PARM = 0.5f;
  if (YWI < 1.0E-10f) YWI = 10.0f;
}

void OpenObservedFile() {
  if (OBSERVED_CODE <= 0) return;
  OpenInput(KR(2), WEATHER_FILE_NAME.view());
  WREAD();
}

void WriteSiteBlock() {
  static const Layout kDates(
      R"L((T10,"SIMULATION DURATION = ",I4," Y",/,T10,"BEGINNING DATE = ",3I4))L");
  static const Layout kIgnored(R"L((T10,"LEAP YEAR IGNORED"))L");
  static const Layout kConsidered(R"L((T10,"LEAP YEAR CONSIDERED"))L");
  static const Layout kPosition(
      R"L((T10,"LATITUDE = ",F7.2,"DEG",/,T10,"LONGITUDE = ",F7.2,"DEG",/,T10,"ELEVATION = ",F7.1," M"))L");
  Write(KW(1), kDates, {SIM_YEARS, CUR_YEAR, IMO, IDA});
  Write(KW(1), LEAP_SWITCH > 0 ? kIgnored : kConsidered);
  Write(KW(1), kPosition, {SITE_LATITUDE, SITE_LONGITUDE, SITE_ELEVATION});
}

void SetLatitudeTerms() {
  float XLAT = SITE_LATITUDE / 57.296f;
  SIN_LAT = std::sin(XLAT);
  COS_LAT = std::cos(XLAT);
  TAN_LAT = std::tan(XLAT);
}

}  // namespace vork
