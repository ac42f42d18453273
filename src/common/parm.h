// PARM: the shared state of the program. Every routine works on these
// variables; the driver resets the per-station part before each station.
// Reals are float and integers int32_t throughout: results must be bit-exact.
#ifndef VORK_COMMON_PARM_H_
#define VORK_COMMON_PARM_H_

#include <cstdint>

#include "common/array.h"

namespace vork {

// ---- Unit table and file names -------------------------------------------
inline Array1<int32_t, 9> KR;  // input units 11..19
inline Array1<int32_t, 3> KW;  // output units 31..33: .OUT, .DLY, .ERR
inline Text<20> STATION_NAME;
inline Text<20> SITE_FILE_NAME;
inline Text<20> WPM1_FILE_NAME;
inline Text<20> WIND_FILE_NAME;
inline Text<20> WEATHER_FILE_NAME;
inline Text<20> SITE_LIST_NAME;
inline Text<20> WPM1_LIST_NAME;
inline Text<20> WIND_LIST_NAME;

// ---- Labels and tables set at station start ------------------------------
inline Array1<Text<4>, 15> HED;
inline Array1<int32_t, 10> KA;
inline Array1<int32_t, 5> KGN;  // 1 = variable observed
inline Array1<int32_t, 13> NC;  // days before each month, 366-day year
inline F12 RNCF;                // factor on rainfall
inline F12 TMNF;                // factor on the generated diurnal range
inline F12 TMXF;                // shift of a generated maximum temperature
inline Array1<float, 10> ANNUAL_INPUT_VALUES;
inline int32_t TABLE_ROW_COUNT = 10;
inline int32_t STAT_VAR_COUNT = 11;
inline float TWO_PI = 6.2832f;
inline float DAYS_PER_RADIAN = 58.13f;

// ---- Run clock (ATIMER) --------------------------------------------------
inline int32_t RUN_YEAR, RUN_MONTH, RUN_DAY;
inline int32_t START_HOUR, START_MINUTE, START_SECOND;

// ---- Site file -----------------------------------------------------------
inline Array1<Text<80>, 3> TITLE;
inline int32_t SIM_YEARS;
inline int32_t IMO, IDA;  // begin month and day of the month
inline int32_t OBSERVED_CODE;
inline int32_t SEED_CYCLES;
inline int32_t LEAP_SWITCH;  // 0: leap years considered, 1: ignored
inline float SITE_LATITUDE, SITE_LONGITUDE, SITE_ELEVATION;
inline float APM, YWI, BTA, EXPK, WIND_EXP_PARM;
inline int32_t BEGIN_DATE_CODE;
inline float SIN_LAT, COS_LAT, TAN_LAT;

// ---- Calendar ------------------------------------------------------------
inline int32_t LEAP_SHORTFALL;
inline int32_t CUR_YEAR, CUR_MONTH, CUR_DAY_OF_YEAR, CUR_DAY_OF_MONTH;
inline int32_t BEGIN_DAY_OF_YEAR;

// ---- Monthly statistics (as read, then converted in place) ---------------
inline F12 OBMX, OBMN, SDTMX, SDTMN, RMO;
inline Array2<float, 3, 12> RST;  // (1) mean per wet day, (2) stdev, (3) skew
inline Array2<float, 2, 12> PRW;  // (1) wet after dry, (2) wet after wet
inline F12 UAVM;  // wet days, later the wind-speed scales
inline F12 WI;    // half-hour statistic, later the half-hour fraction ALPH
inline F12 OBSL;  // solar radiation
inline F12 RH;    // relative humidity (or dew points as read)
inline F12 UAV0;  // wind speed of the statistics file
inline Array2<float, 12, 16> DIR;  // direction frequencies, month first

// ---- Parameter preparation results ---------------------------------------
inline int32_t RAIN_DIST_EXPONENTIAL;
inline F12 PCF, WFT, TAV;
inline F12 SM;    // P5MX in preparation; later the run sums of SMY
inline F12 TSR;   // mid-month maximum radiation; later run sums
inline F12 THRL;  // mid-month day length; later run sums
inline float RAD_UNIT_FACTOR = 1.0f;
inline float EXTM, UPRH;
inline float ANNUAL_HEAT_UNITS, HU_DAY_TEMP;

// ---- Random streams ------------------------------------------------------
inline Array1<int32_t, 10> IX;
inline Array1<int32_t, 10> IX0;
inline Array1<int32_t, 9> IDG;
inline float RAIN_CARRY_UNIFORM, RESID_CARRY_UNIFORM;

// ---- Day variables -------------------------------------------------------
inline float DAY_RAIN, DAY_TMAX, DAY_TMIN, DAY_RAD, DAY_RH;
inline float DAY_WIND_SPEED, DAY_WIND_DIR, DAY_TEMP3, DAY_RAD_SHORTFALL;
inline float DAY_LENGTH, DAY_RAD_MAX;
inline int32_t WET_DRY_STATE;  // 1 dry, 2 wet
// Day parameters interpolated from the monthly arrays.
inline float DAY_RAIN_MEAN, DAY_RAIN_STDEV, DAY_RAIN_SKEW, DAY_WET_PROB;
inline float DAY_TMAX_MEAN, DAY_TMIN_MEAN, DAY_TMAX_SDEV, DAY_TMIN_SDEV;
inline float DAY_HUMID_MEAN, DAY_RAD_MEAN;
// Wet/dry conditioned means of the temperature model.
inline float DAY_TMAX_COND_MEAN, DAY_RAD_COND_MEAN, DAY_RH_COND_MEAN;
inline Array1<float, 3> WX;   // today's residuals
inline Array1<float, 3> XIM;  // previous call's residuals

// ---- Simulation ----------------------------------------------------------
inline int32_t SIM_YEAR_INDEX, STAT_MONTH;
inline float DAY_TAVG, SURFACE_TEMP, SNOW_WATER, SNOW_MELT;
inline float DAY_EI, DAY_PEAK_RATE;
inline int32_t DEWPOINT_INPUT;
inline int32_t MISSING_TEMP_DAYS, MISSING_PRCP_DAYS;
inline Array1<float, 12> VAR;
inline Array2<float, 12, 12> SMM;  // SMM(K, month)
inline Array1<float, 12> SMY;
inline F12 SMR, SMR2, SMR3, SRD, STX, STX2, STN, STN2, SMDT, SWD, TET, TEI;
inline float MAX_DAILY_RAIN, MAX_ANNUAL_RAIN, MIN_ANNUAL_RAIN;
inline float SUM_ANNUAL_RAIN, SUMSQ_ANNUAL_RAIN;
inline float MAX_ANNUAL_WET_DAYS, MIN_ANNUAL_WET_DAYS;
inline float SUM_ANNUAL_WET_DAYS, SUMSQ_ANNUAL_WET_DAYS;

// Sets the per-station defaults (labels, tables, unit numbers, factors,
// constants) and zeroes every day variable, day parameter and
// WET_DRY_STATE, so that a station's files do not depend on the stations
// run before it. Also zeroes the missing-data counts.
void SetStationDefaults();

}  // namespace vork

#endif  // VORK_COMMON_PARM_H_
