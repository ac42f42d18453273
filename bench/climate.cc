#include "climate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/calendar.h"

namespace vork::bench {
namespace {

constexpr float kTwoPi = 6.2831853f;
// Begin dates cycled through the stations: the first day of the year, one
// before the header record's day, one after it, and mid-year.
constexpr int32_t kBeginDates[4][2] = {{1, 1}, {1, 10}, {3, 15}, {7, 1}};

float Clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

void MakeSite(int32_t i, StationClimate* c) {
  // Distinct whole-degree pairs for every index below 23 * 350.
  c->list_latitude = static_cast<float>(-55 + 5 * (i % 23));
  c->list_longitude = static_cast<float>(-175 + (i * 41) % 350);
  c->latitude = c->list_latitude + 0.25f;
  c->longitude = c->list_longitude + 0.2f;
  c->elevation = static_cast<float>((i * 317) % 2400);
  c->apm = 0.8f + 0.05f * static_cast<float>(i % 9);
  // Zeros and out-of-range values here are replaced by the program.
  c->ywi = i % 10 == 9 ? 0.0f : static_cast<float>(10 + i % 25);
  c->bta = i % 11 == 10 ? 0.2f : 0.4f + 0.05f * static_cast<float>(i % 10);
  c->expk = i % 8 == 2 ? 0.0f : 1.1f + 0.05f * static_cast<float>(i % 8);
  c->wind_exp = i % 6 == 5 ? 0.0f : 0.4f + 0.05f * static_cast<float>(i % 5);
  c->begin_year = 1950 + (i * 7) % 50;
  c->begin_month = kBeginDates[i % 4][0];
  c->begin_day = kBeginDates[i % 4][1];
  c->seed_cycles = i == 1 ? 25 : 0;
  c->leap_switch = i % 2;
  c->nearest_wpm1 = i % 3 == 1;
  c->nearest_wind = i % 4 == 3;
}

}  // namespace

void MakeClimate(int32_t index, StationClimate* c) {
  const int32_t i = index;
  MakeSite(i, c);
  F12& obmx = c->wpm1[0];
  F12& obmn = c->wpm1[1];
  F12& sdtmx = c->wpm1[2];
  F12& sdtmn = c->wpm1[3];
  F12& rmo = c->wpm1[4];
  F12& rain_sd = c->wpm1[5];
  F12& rain_skew = c->wpm1[6];
  F12& p_wet_dry = c->wpm1[7];
  F12& p_wet_wet = c->wpm1[8];
  F12& wet_days = c->wpm1[9];
  F12& half_hour = c->wpm1[10];
  F12& solar = c->wpm1[11];
  F12& humidity = c->wpm1[12];
  F12& wind0 = c->wpm1[13];

  const float abs_lat = std::fabs(c->latitude);
  const float hemisphere = c->latitude >= 0.0f ? 1.0f : -1.0f;
  const float dry = static_cast<float>((i * 7) % 10) / 10.0f;
  const float t_year = 27.0f - 0.5f * abs_lat - 0.0065f * c->elevation;
  const float amplitude = 0.35f * abs_lat;
  const float rain_year = 200.0f + 1600.0f * (1.0f - dry);
  const int32_t rain_peak = 1 + (i * 5) % 12;
  const bool exponential = i % 4 == 2;
  for (int32_t m = 1; m <= 12; ++m) {
    // 1 in midsummer, -1 in midwinter, in either hemisphere.
    const float season =
        hemisphere * std::cos(kTwoPi * static_cast<float>(m - 7) / 12.0f);
    const float t = t_year + amplitude * season;
    const float range = 7.0f + 7.0f * dry + 1.5f * season;
    obmx(m) = t + 0.5f * range;
    obmn(m) = t - 0.5f * range;
    if (i % 5 == 3) {  // the month's extremes in place of deviations
      sdtmx(m) = obmx(m) + 11.0f + 0.1f * static_cast<float>(m);
      sdtmn(m) = obmn(m) - 12.0f;
    } else {
      sdtmx(m) = 2.5f + 0.08f * amplitude - 0.5f * season;
      sdtmn(m) = 0.9f * sdtmx(m) + 0.3f;
    }

    const float wet_season =
        std::cos(kTwoPi * static_cast<float>(m - rain_peak) / 12.0f);
    rmo(m) = rain_year / 12.0f * (1.0f + 0.6f * (1.0f - dry) * wet_season);
    wet_days(m) = Clamp(2.0f + 16.0f * rmo(m) / 250.0f, 1.0f, 15.0f);
    // Transition probabilities whose stationary wet fraction matches the
    // wet days; unusable ones (zeros) are rebuilt by the program.
    const float f = wet_days(m) / static_cast<float>(TableMonthDays(m));
    p_wet_wet(m) = i % 6 == 4 ? 0.0f : 0.25f + 0.6f * f;
    p_wet_dry(m) = i % 6 == 4 ? 0.0f : f * (1.0f - p_wet_wet(m)) / (1.0f - f);
    const float per_wet_day = rmo(m) / wet_days(m);
    rain_sd(m) = per_wet_day * (0.9f + 0.5f * dry);
    rain_skew(m) = 1.5f + 2.0f * dry + 0.2f * wet_season;
    if (exponential && m == 6) rain_skew(m) = 0.0f;

    if (i % 3 == 0) {
      half_hour(m) = 5.0f + 0.08f * rmo(m);  // largest half-hour rain, mm
    } else if (i % 3 == 1) {
      half_hour(m) = Clamp(0.25f + 0.15f * season, 0.1f, 0.6f);  // fractions
    } else {
      half_hour(m) = 0.0f;  // no half-hour data
    }

    const float sun = Clamp(18.0f - 0.1f * abs_lat + 0.18f * abs_lat * season, 3.0f, 30.0f);
    solar(m) = sun * (1.0f - 0.3f * (1.0f - dry));
    if (i % 7 == 5) solar(m) = solar(m) * 23.9f;  // langleys
    if (i % 7 == 6) solar(m) = 0.0f;              // missing

    humidity(m) = i % 5 == 1 ? obmn(m) + 1.0f  // dew points
                             : Clamp(0.45f + 0.35f * (1.0f - dry) - 0.05f * season, 0.3f, 0.95f);
    wind0(m) = 2.5f + 0.5f * static_cast<float>(i % 5) - 0.5f * season;
  }

  // Wind file: mean speeds (missing for some stations: the program falls
  // back on the statistics file), then one frequency row per sector around
  // a prevailing direction that turns by a sector in summer.
  const int32_t prevailing = 1 + (i * 5) % 16;
  for (int32_t m = 1; m <= 12; ++m) {
    c->wind[0](m) = i % 8 == 7 ? 0.0f : 1.05f * wind0(m);
  }
  for (int32_t j = 1; j <= 16; ++j) {
    for (int32_t m = 1; m <= 12; ++m) {
      const int32_t p = prevailing + (m >= 5 && m <= 9 ? 1 : 0);
      int32_t d = std::abs(j - p) % 16;
      d = std::min(d, 16 - d);
      const float df = static_cast<float>(d);
      c->wind[j](m) = 2.0f + 10.0f * std::exp(-df * df / 8.0f);
    }
    if (i % 9 == 8 && j == 5) c->wind[j](1) = 0.0f;  // a missing sector row
  }
}

int64_t SimulatedDays(const StationClimate& c, int32_t years) {
  int64_t days = 0;
  for (int32_t y = c.begin_year; y < c.begin_year + years; ++y) {
    const int32_t shortfall = IsLeapYear(y) ? (c.leap_switch > 0 ? 1 : 0) : 1;
    int32_t length = 366 - shortfall;
    if (y == c.begin_year) {
      const int32_t m = c.begin_month;
      const int32_t first = kDaysBeforeMonth[m - 1] + c.begin_day - (m > 2 ? shortfall : 0);
      length -= first - 1;
    }
    days += length;
  }
  return days;
}

}  // namespace vork::bench
