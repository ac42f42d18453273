/*
 * Gives the program's shared variables their values for the start of a station: fixed tables, unit
 * numbers and factors first, then zeroes for the daily values and counts. The run clock, titles
 * and file names are not touched.
 */
#include "common/parm.h"

#include "common/calendar.h"

namespace vork {

void SetStationDefaults() {
  static const char* const kLabels[15] = {" TMX", " TMN", " RAD", "PRCP", "SNOF",
                                          "WSPD", "RHUM", "  EI", "DAYP", "DAYW",
                                          "HRLT", "ALPH", "SDMX", "SDMN", "TEMP"};
  for (int32_t k = 1; k <= 15; ++k) HED(k).Set(kLabels[k - 1]);
  for (int32_t k = 1; k <= 10; ++k) KA(k) = k;
  KGN.Fill(0);
  for (int32_t k = 1; k <= 9; ++k) IDG(k) = k;
  for (int32_t k = 1; k <= 13; ++k) NC(k) = kDaysBeforeMonth[k - 1];
  // Reads and writes name their units through these tables, so this must run before them: KR(1) is
  // 11, KW(1) is 31.
  for (int32_t k = 1; k <= 9; ++k) KR(k) = 10 + k;
  for (int32_t k = 1; k <= 3; ++k) KW(k) = 30 + k;
  // Neutral values: RNCF and TMNF are multipliers, so 1 changes nothing, while TMXF is a shift and
  // needs 0.
  RNCF.Fill(1.0f);
  TMNF.Fill(1.0f);
  TMXF.Fill(0.0f);
  ANNUAL_INPUT_VALUES.Fill(0.0f);
  TABLE_ROW_COUNT = 10;
  STAT_VAR_COUNT = 11;
  TWO_PI = 6.2832f;
  DAYS_PER_RADIAN = 58.13f;

  DAY_RAIN = DAY_TMAX = DAY_TMIN = DAY_RAD = DAY_RH = 0;
  DAY_WIND_SPEED = DAY_WIND_DIR = DAY_TEMP3 = DAY_RAD_SHORTFALL = 0;
  DAY_LENGTH = DAY_RAD_MAX = 0;
  WET_DRY_STATE = 0;
  DAY_RAIN_MEAN = DAY_RAIN_STDEV = DAY_RAIN_SKEW = DAY_WET_PROB = 0;
  DAY_TMAX_MEAN = DAY_TMIN_MEAN = DAY_TMAX_SDEV = DAY_TMIN_SDEV = 0;
  DAY_HUMID_MEAN = DAY_RAD_MEAN = 0;
  DAY_TMAX_COND_MEAN = DAY_RAD_COND_MEAN = DAY_RH_COND_MEAN = 0;
  WX.Fill(0);
  XIM.Fill(0);
  DAY_TAVG = SURFACE_TEMP = SNOW_MELT = DAY_EI = DAY_PEAK_RATE = 0;
  MISSING_TEMP_DAYS = MISSING_PRCP_DAYS = 0;
  VAR.Fill(0);
}

}  // namespace vork
