// The program's rainfall process in expected values: what a long simulation
// makes of the precipitation rows of a statistics file, month by month.
// vork-stats fits its rows against this. It drives the program's own
// routines (trial draws, day-parameter blending) through the library's
// shared state, so it must not run beside a simulation in one process.
#ifndef VORK_TOOLS_STATS_RAIN_MODEL_H_
#define VORK_TOOLS_STATS_RAIN_MODEL_H_

#include <cstdint>
#include <vector>

#include "common/calendar.h"
#include "common/parm.h"
#include "params/rain_preparation.h"

#include "monthly_stats.h"

namespace vork::stats {

// The precipitation rows as the program reads them from the file.
struct RainRows {
  F12 rmo, sd, skew, pwd, pww;
};

// Days of the four-year leap cycle the model walks (2001-2004).
constexpr int32_t kCycleDays = 1461;

// Expected values over the years of a long simulation.
struct RainClimate {
  F12 wet_days;   // days of at least 1 mm
  F12 rain;       // mm
  F12 p_wet_wet;  // P(a day is wet | the day before was wet)
  F12 kept_sd;    // standard deviation of the wet-day amounts, mm
  F12 kept_skew;  // their skew coefficient
  F12 WFT;        // the program's wet-day fraction of each month
  // Chance that day d of the cycle (0-based) draws a wet day, before the
  // program drops amounts under 1 mm: what shifts its temperatures.
  std::vector<double> wet_draw;
};

// What parameter preparation draws before it knows any month's amounts: the
// mode, and either the deviates of its 1000 trial amounts of each month or
// its exponential calibration factor.
struct RainSetUp {
  bool exponential = false;
  float REXP = 1.0f;
  std::vector<float> Z;  // 12 x 1000 trial deviates, month by month
};

// A wet draw of the program: the chance k that its amount reaches 1 mm and
// the day stays wet, and the partial moments E[A^j; A >= 1 mm], j = 1..3.
struct KeptAmount {
  double k = 0, m1 = 0, m2 = 0, m3 = 0;
};

// Calls day(d, IDA, ND, MOP, month) for every day of the leap cycle in
// order, d counting from 0, with the calendar the simulation keeps: IDA the
// day of the year, ND the year's length, MOP the month carried for
// SetDayParameters, `month` the day's month.
template <class Day>
void ForEachCycleDay(Day day);

// Mean length of month m over a four-year leap cycle (February 28.25).
double CycleMonthLength(int32_t m);
// The program's month length in its 366-day table (February 29).
float TableMonthLength(int32_t m);
// The program's mean number of wet days of rows it keeps.
float ProgramWetDays(int32_t m, float pwd, float pww);

// Exponential mode when any month's deviation or skew is below 1E-5; draws
// exactly as parameter preparation does from the built-in seeds.
void PrepareRainSetUp(const RainRows& rows, RainSetUp* setup);
// PCF(m) for a mean per wet day RST1 with the month's deviation and skew,
// exactly as parameter preparation computes it.
float CorrectionFactor(const RainSetUp& setup, int32_t m, float RST1, float sd, float skew);
// The amounts of a wet draw. Skewed normal: PCF x WRAIN(mean, sd, skew) of a
// standard normal deviate, the 0.01 mm floor included. Exponential:
// mean x (-ln U)^kDefaultRainExponent.
KeptAmount Kept(const RainSetUp& setup, double mean, double sd, double skew, double pcf);

// The program's parameter preparation of these rows into the shared state:
// RST, PRW and PCF of every month. REQUIRES: as ExpectedClimate.
void PrepareProgramRain(const RainRows& rows, const RainSetUp& setup);

// The expected climate of a simulation with these rows, leap years
// considered. REQUIRES: pww(m) > pwd(m) > 0 in every month (rows the
// program keeps rather than rebuilds).
void ExpectedClimate(const RainRows& rows, const RainSetUp& setup, RainClimate* out);

template <class Day>
void ForEachCycleDay(Day day) {
  int32_t d = 0;
  for (int32_t year = 2001; year <= 2004; ++year) {
    LEAP_SHORTFALL = 1;
    ALPYR(year, LEAP_SHORTFALL, 0);
    const int32_t ND = 366 - LEAP_SHORTFALL;
    int32_t MOP = 1, month = 1;
    for (int32_t IDA = 1; IDA <= ND; ++IDA, ++d) {
      AXMON(IDA, month);
      day(d, IDA, ND, MOP, month);
    }
  }
}

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_RAIN_MODEL_H_
