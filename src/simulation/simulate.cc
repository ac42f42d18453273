#include "simulation/simulate.h"

#include <algorithm>

#include "common/calendar.h"
#include "common/parm.h"
#include "generators/humidity_wind.h"
#include "generators/rain.h"
#include "generators/solar.h"
#include "simulation/daily_output.h"
#include "simulation/day_weather.h"
#include "simulation/snow_energy.h"
#include "simulation/summary.h"

namespace vork {

void AINLZ() {
  MAX_DAILY_RAIN = MAX_ANNUAL_RAIN = MAX_ANNUAL_WET_DAYS = 0;
  SUM_ANNUAL_RAIN = SUMSQ_ANNUAL_RAIN = SUM_ANNUAL_WET_DAYS = SUMSQ_ANNUAL_WET_DAYS = 0;
  SNOW_WATER = 0;
  MIN_ANNUAL_RAIN = 1.0E10f;
  MIN_ANNUAL_WET_DAYS = 365.0f;
  DEWPOINT_INPUT = 0;
  WET_DRY_STATE = 1;
  for (F12* a : {&THRL, &TSR, &TEI, &TET, &SRD, &SWD, &SMR, &SMR2, &SMR3, &STX, &STX2, &STN,
                 &STN2, &SMDT, &SM}) {
    a->Fill(0);
  }
  SMY.Fill(0);
  SMM.Fill(0);
  MISSING_TEMP_DAYS = MISSING_PRCP_DAYS = 0;
  // The simulation starts from the states printed in the seeds block.
  for (int32_t J = 1; J <= 9; ++J) IX(J) = IX0(J);
  XIM.Fill(0);
}

namespace {

// Day length and the day's maximum radiation depend only on the day of the
// year and the station's latitude, which stays the same through BSIM: each
// day's values come from WHLRMX the first time the day is met and are looked
// up on the days of the later years.
struct SolarDay {
  float length;
  float rad_max;
  bool known;
};
SolarDay solar_days[367];  // by day of the year

void ForgetSolarDays() {
  for (SolarDay& s : solar_days) s.known = false;
}

void DaySolar() {
  const int32_t d = CUR_DAY_OF_YEAR;
  if (d < 1 || d > 366) {
    WHLRMX();
    return;
  }
  SolarDay& s = solar_days[d];
  if (!s.known) {
    WHLRMX();
    s = {DAY_LENGTH, DAY_RAD_MAX, true};
    return;
  }
  DAY_LENGTH = s.length;
  DAY_RAD_MAX = s.rad_max;
}

// Number of statistics variables summed, kept within the arrays.
int32_t StatVarCount() { return std::clamp(STAT_VAR_COUNT, 0, 12); }

// The day's contributions to the month sums, then surface temperature,
// snow, rainfall energy and day length. Also draws the day's wind direction
// (WNDIR, one draw from IDG(6)), after the wind speed and humidity are summed.
void AccumulateDay() {
  const int32_t m = CUR_MONTH;
  SMM(6, m) += DAY_WIND_SPEED;
  VAR(6) = DAY_WIND_SPEED;
  if (DAY_WIND_SPEED > 6.0f) {
    SWD(m) += 1.0f;
    SMM(10, m) += 1.0f;
  }
  SMM(7, m) += DAY_RH;
  WNDIR();
  VAR(7) = DAY_RH;
  DAY_TAVG = (DAY_TMIN + DAY_TMAX) * 0.5f;

  // Below 1 mm the day is dry, whatever the generator or the file said.
  if (DAY_RAIN < kWetDayRain) {
    DAY_RAIN = 0;
    WET_DRY_STATE = 1;
  } else {
    WET_DRY_STATE = 2;
    SMM(4, m) += DAY_RAIN;
    VAR(4) = DAY_RAIN;
    if (DAY_RAIN > MAX_DAILY_RAIN) MAX_DAILY_RAIN = DAY_RAIN;
    SMM(9, m) += 1.0f;
    SRD(m) += 1.0f;
    float RR = DAY_RAIN * DAY_RAIN;
    SMR(m) += DAY_RAIN;
    SMR2(m) += RR;
    SMR3(m) += RR * DAY_RAIN;
  }

  SMM(1, m) += DAY_TMAX;
  VAR(1) = DAY_TMAX;
  SMM(2, m) += DAY_TMIN;
  VAR(2) = DAY_TMIN;
  STX(m) += DAY_TMAX;
  STX2(m) += DAY_TMAX * DAY_TMAX;
  STN(m) += DAY_TMIN;
  STN2(m) += DAY_TMIN * DAY_TMIN;
  SMDT(m) += 1.0f;
  SMM(3, m) += DAY_RAD;
  VAR(3) = DAY_RAD;

  float T = DAY_TAVG + ((0.5f * (DAY_TMAX - DAY_TMIN)) * (DAY_RAD - 14.0f)) / 20.0f;
  SURFACE_TEMP = (1.0f - 0.5f) * T + 0.5f * SURFACE_TEMP;

  SNOW_MELT = 0;
  if (DAY_TAVG > 0.0f) {
    if (SNOW_WATER > 0.0f && DAY_RAD > 10.0f) HSNOM();
    float RWO = DAY_RAIN + SNOW_MELT;
    DAY_EI = 0;
    if (RWO >= 12.7f) {
      HRFEI();
      VAR(8) = DAY_EI;
      SMM(8, m) += DAY_EI;
    }
  } else {
    // Falls as snow: the record still shows the amount (VAR(4)).
    SNOW_WATER += DAY_RAIN;
    SMM(5, m) += DAY_RAIN;
    VAR(5) = DAY_RAIN;
    DAY_RAIN = 0;
  }

  // For CUR_DAY_OF_YEAR = IDA; the next day's WSOLRA uses this DAY_RAD_MAX.
  DaySolar();
  SMM(11, m) += DAY_LENGTH;
  VAR(11) = DAY_LENGTH;
}

// At 31 December: year values, the yearly table, the run extremes.
void CloseYear(int32_t& IPG) {
  const int32_t n = StatVarCount();
  for (int32_t K : {1, 2, 3, 6, 7}) SMY(K) = SMY(K) / 12.0f;
  for (int32_t K = 1; K <= n; ++K) SM(K) += SMY(K);
  WriteYearTable(IPG);

  float X1 = SMY(4);
  if (X1 > MAX_ANNUAL_RAIN) MAX_ANNUAL_RAIN = X1;
  if (X1 < MIN_ANNUAL_RAIN) MIN_ANNUAL_RAIN = X1;
  SUM_ANNUAL_RAIN += X1;
  SUMSQ_ANNUAL_RAIN += X1 * X1;
  X1 = SMY(9);
  if (X1 > MAX_ANNUAL_WET_DAYS) MAX_ANNUAL_WET_DAYS = X1;
  if (X1 < MIN_ANNUAL_WET_DAYS) MIN_ANNUAL_WET_DAYS = X1;
  SUM_ANNUAL_WET_DAYS += X1;
  SUMSQ_ANNUAL_WET_DAYS += X1 * X1;

  for (int32_t K = 1; K <= n; ++K) {
    SMY(K) = 0;
    for (int32_t M = 1; M <= 12; ++M) SMM(K, M) = 0;
  }
}

// Month STAT_MONTH has ended on day IDA; JJ is the day the previous one ended.
void CloseMonth(int32_t IDA, int32_t& JJ, int32_t& IPG) {
  const int32_t s = STAT_MONTH;
  float XX = static_cast<float>(IDA - JJ);  // days simulated in it this year
  for (int32_t K : {2, 1, 3, 6, 7, 11}) SMM(K, s) = SMM(K, s) / XX;
  TSR(s) += SMM(3, s);
  TET(s) += SMM(6, s);
  THRL(s) += SMM(11, s);
  JJ = IDA;
  for (int32_t K = 1; K <= StatVarCount(); ++K) SMY(K) += SMM(K, s);
  TEI(s) += SMM(8, s);
  if (CUR_MONTH <= STAT_MONTH) CloseYear(IPG);  // back to January
  STAT_MONTH = CUR_MONTH;
}

}  // namespace

void SetUpBeginDate(int32_t month, int32_t day) {
  ADAJ(NC, BEGIN_DAY_OF_YEAR, month, day, LEAP_SHORTFALL);
  CUR_DAY_OF_YEAR = BEGIN_DAY_OF_YEAR;
  CUR_MONTH = 1;
  AXMON(CUR_DAY_OF_YEAR, CUR_MONTH);
  STAT_MONTH = CUR_MONTH;
  DAY_TAVG = 0.5f * (OBMX(CUR_MONTH) + OBMN(CUR_MONTH));
  SURFACE_TEMP = DAY_TAVG;
}

void BSIM() {
  int32_t IPG = 0;  // yearly tables on the current report page
  ForgetSolarDays();  // another station, or the same one moved
  ForgetDayParameters();
  SIM_YEAR_INDEX = 1;
  while (SIM_YEAR_INDEX <= SIM_YEARS) {
    CUR_DAY_OF_YEAR = BEGIN_DAY_OF_YEAR;
    int32_t JJ = BEGIN_DAY_OF_YEAR - 1;
    const int32_t ND = 366 - LEAP_SHORTFALL;
    int32_t MOP = 1;
    for (int32_t IDA = BEGIN_DAY_OF_YEAR; IDA <= ND; ++IDA) {
      AICL();
      LookUpDayParameters(IDA, ND, MOP);
      DAY_PEAK_RATE = 0;
      VAR.Fill(0);
      if (OBSERVED_CODE > 0) {
        ObservedWeather();
      } else {
        GeneratedWeather();
      }
      AccumulateDay();
      if (SIM_YEAR_INDEX == 1 && IDA == 15) {
        WriteHeaderRecord();
      } else {
        WriteDailyRecord();
      }
      CUR_DAY_OF_YEAR = IDA + 1;
      AXMON(CUR_DAY_OF_YEAR, CUR_MONTH);
      if (CUR_MONTH != STAT_MONTH) CloseMonth(IDA, JJ, IPG);
    }
    BEGIN_DAY_OF_YEAR = 1;
    CUR_MONTH = 1;
    // Already 1 after a 31 December; also right after a first year whose
    // begin day lay past its end, so that no day of it was simulated.
    STAT_MONTH = 1;
    CUR_YEAR = CUR_YEAR + 1;
    LEAP_SHORTFALL = 1;
    ALPYR(CUR_YEAR, LEAP_SHORTFALL, LeapSwitchValue(LEAP_SWITCH));
    SIM_YEAR_INDEX = SIM_YEAR_INDEX + 1;
  }
  SIM_YEAR_INDEX = SIM_YEARS + 1;
  WriteMissingRecord();
}

}  // namespace vork
