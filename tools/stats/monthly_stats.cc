// Monthly statistics of observed daily records. Sums are kept in double:
// these are sample statistics of a record, and the skew formula subtracts
// large nearly equal terms that single precision would ruin.
#include "monthly_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/input_records.h"
#include "common/layout.h"
#include "common/text_records.h"

namespace vork::stats {
namespace {

struct Moments {
  double n = 0, s = 0, s2 = 0, s3 = 0;
  void Add(double x) {
    n += 1;
    s += x;
    s2 += x * x;
    s3 += x * x * x;
  }
  double Mean() const { return s / n; }
  // Sample standard deviation, as the program's summary forms it.
  double StDev() const {
    const double v = (s2 - s * s / n) / (n - 1.0);
    return v > 0 ? std::sqrt(v) : 0.0;
  }
  // (n^2 S3 - 3n S1 S2 + 2 S1^3) / (n (n-1) (n-2) s^3).
  double Skew() const {
    const double sd = StDev();
    if (sd <= 0) return 0.0;
    return (n * n * s3 - 3.0 * n * s * s2 + 2.0 * s * s * s) /
           (n * (n - 1.0) * (n - 2.0) * sd * sd * sd);
  }
};

struct MonthSums {
  Moments tmax, tmin, wet_rain, rad, rh, dew, wind;
  double rain_days = 0, rain_total = 0, wet = 0;
  double after_dry = 0, dry_to_wet = 0, after_wet = 0, wet_to_wet = 0;
  double dir_days = 0, dir_count[16] = {};
  // Calendar length of the month summed over the years it occurs in, so
  // that February counts 28.25 days over 2012-2015 and 28 in 2001.
  double length_sum = 0, years = 0;
  int32_t last_year = -1;
};

std::string MonthName(int32_t m) { return kMonthNames[m - 1]; }

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Units the tool does not read, recognised by values no climate has in the
// units it does: a month whose mean maximum is above 50 deg C or a tenth of
// some month's days above 60 deg C (Fahrenheit), days of precipitation averaging
// under 1 mm with none reaching 10 mm (inches), a tenth of the days with a
// humidity from 1 to 100 (percent), a mean wind above 9 m/s (km/h, knots).
// A column converted from the unit its header names is not guessed at.
void NoteForeignUnits(const ReadResult& input, const MonthlyStats& st,
                      std::vector<std::string>* notes) {
  int32_t hottest = 1;
  for (int32_t m = 2; m <= 12; ++m) {
    if (st.tmax_mean(m) > st.tmax_mean(hottest)) hottest = m;
  }
  const bool hot_days = LooksFahrenheit(input);
  if ((st.tmax_mean(hottest) > 50.0f && !input.converted[kTmax]) || hot_days) {
    notes->push_back("temperatures look like degrees Fahrenheit (" + MonthName(hottest) +
                     " mean maximum " + Number(st.tmax_mean(hottest)) +
                     "): vork-stats reads deg C");
  }
  double sum = 0.0, largest = 0.0;
  int32_t days = 0;
  for (const DailyRecord& r : input.records) {
    if (!r.have[kRain] || !(r.value[kRain] > 0.0f)) continue;
    sum += r.value[kRain];
    largest = std::max(largest, static_cast<double>(r.value[kRain]));
    ++days;
  }
  if (input.percent_humidity > 0 &&
      static_cast<size_t>(input.percent_humidity) * 10 >= input.records.size()) {
    notes->push_back("humidity looks like percent (" + std::to_string(input.percent_humidity) +
                     " values from 1 to 100, taken as missing): vork-stats reads a fraction "
                     "(0-1)");
  }
  // Few stations average more than 9 m/s; a record in km/h often does
  // (a calm one's km/h cannot be told from m/s).
  double wind_sum = 0.0;
  int32_t wind_days = 0;
  for (const DailyRecord& r : input.records) {
    if (!r.have[kWindSpeed]) continue;
    wind_sum += r.value[kWindSpeed];
    ++wind_days;
  }
  if (wind_days >= 30 && wind_sum / wind_days > 9.0 && !input.converted[kWindSpeed]) {
    notes->push_back("wind speeds look like km/h or knots (mean " + Number(wind_sum / wind_days) +
                     "): vork-stats reads m/s");
  }
  if (days >= 10 && sum / days < 1.0 && largest < 10.0 && !input.converted[kRain]) {
    notes->push_back("precipitation looks like inches (days with precipitation average " +
                     Number(sum / days) + ", the largest " + Number(largest) +
                     "): vork-stats reads mm");
  }
}

// Sums of every month over the records: values, wet days, and the
// transitions between days one apart that both have precipitation.
void SumMonths(const std::vector<DailyRecord>& recs, float threshold, MonthSums sums[13]) {
  for (size_t i = 0; i < recs.size(); ++i) {
    const DailyRecord& r = recs[i];
    MonthSums& ms = sums[r.month];
    if (r.year != ms.last_year) {
      ms.last_year = r.year;
      ms.years += 1;
      ms.length_sum += MonthLength(r.year, r.month);
    }
    if (r.have[kTmax]) ms.tmax.Add(r.value[kTmax]);
    if (r.have[kTmin]) ms.tmin.Add(r.value[kTmin]);
    if (r.have[kRad]) ms.rad.Add(r.value[kRad]);
    if (r.have[kRh]) ms.rh.Add(r.value[kRh]);
    if (r.have[kDewPoint]) ms.dew.Add(r.value[kDewPoint]);
    if (r.have[kWindSpeed]) ms.wind.Add(r.value[kWindSpeed]);
    if (r.have[kWindDir]) {
      // Sector 1 is centred on north, the sixteen sectors clockwise.
      const double turns = std::floor((r.value[kWindDir] + 11.25) / 22.5);
      const int32_t sector = static_cast<int32_t>(turns) % 16;
      ms.dir_count[sector] += 1;
      ms.dir_days += 1;
    }
    if (!r.have[kRain]) continue;
    const bool wet = r.value[kRain] >= threshold;
    ms.rain_days += 1;
    ms.rain_total += r.value[kRain];
    if (wet) {
      ms.wet += 1;
      ms.wet_rain.Add(r.value[kRain]);
    }
    // A transition needs the day before, with its precipitation.
    if (i == 0) continue;
    const DailyRecord& p = recs[i - 1];
    if (!p.have[kRain] ||
        DayNumber(p.year, p.month, p.day) + 1 != DayNumber(r.year, r.month, r.day)) {
      continue;
    }
    if (p.value[kRain] >= threshold) {
      ms.after_wet += 1;
      ms.wet_to_wet += wet ? 1 : 0;
    } else {
      ms.after_dry += 1;
      ms.dry_to_wet += wet ? 1 : 0;
    }
  }
}

// Every month the program cannot estimate is named at once; a record of
// under a year is the usual reason and is said to be.
bool RefuseLackingMonths(const std::vector<DailyRecord>& recs, const MonthSums sums[13],
                         std::string* err) {
  std::string lacking;
  int32_t lacking_count = 0;
  for (int32_t m = 1; m <= 12; ++m) {
    const MonthSums& ms = sums[m];
    if (ms.tmax.n < 2 || ms.tmin.n < 2 || ms.rain_days < 1) {
      if (lacking_count++ > 0) lacking.append(", ");
      lacking.append(kMonthNames[m - 1]);
    }
  }
  if (lacking_count == 0) return true;
  const int32_t span = DayNumber(recs.back().year, recs.back().month, recs.back().day) -
                       DayNumber(recs.front().year, recs.front().month, recs.front().day) + 1;
  *err = lacking + (lacking_count == 1 ? " has" : " have") +
         " too few days with temperatures and precipitation: the program cannot estimate "
         "them";
  if (span < 365) {
    *err += "; the record, " + DateText(recs.front()) + " to " + DateText(recs.back()) +
            ", covers " + std::to_string(span) + " days: at least a whole year is needed";
  }
  return false;
}

// The rows of month m from its sums, with a note where a row is written 0
// or the shape is borrowed.
void SetMonth(int32_t m, const MonthSums& ms, bool raw, MonthlyStats* st,
              std::vector<std::string>* notes) {
  const std::string month = MonthName(m);
  st->tmax_mean(m) = static_cast<float>(ms.tmax.Mean());
  st->tmin_mean(m) = static_cast<float>(ms.tmin.Mean());
  st->tmax_sd(m) = static_cast<float>(ms.tmax.StDev());
  st->tmin_sd(m) = static_cast<float>(ms.tmin.StDev());

  const double length = ms.length_sum / ms.years;
  st->length(m) = static_cast<float>(length);
  st->rain(m) = static_cast<float>(ms.rain_total / ms.rain_days * length);
  st->wet_days(m) = static_cast<float>(ms.wet / ms.rain_days * length);
  st->rain_mean(m) = ms.wet > 0 ? static_cast<float>(ms.wet_rain.Mean()) : 0.0f;
  st->amounts[m] = {ms.wet_rain.n, ms.wet_rain.s, ms.wet_rain.s2, ms.wet_rain.s3};
  st->after_wet(m) = static_cast<float>(ms.after_wet);
  if (ms.wet < 3) {
    st->rain_sd(m) = st->rain_skew(m) = 0.0f;
    notes->push_back(month + ": only " + std::to_string(static_cast<int32_t>(ms.wet)) +
                     (raw ? " wet day(s): standard deviation and skew of precipitation "
                            "written as 0"
                          : " wet day(s): the shape of its amounts is taken from the "
                            "neighbouring months"));
  } else {
    st->rain_sd(m) = static_cast<float>(ms.wet_rain.StDev());
    st->rain_skew(m) = static_cast<float>(ms.wet_rain.Skew());
    if (raw && (st->rain_sd(m) <= 0.0f || st->rain_skew(m) <= 0.0f)) {
      notes->push_back(month + ": standard deviation or skew of precipitation not "
                       "positive; the program will use the exponential distribution for "
                       "every month");
    }
  }
  if (ms.after_dry > 0) {
    st->p_wet_dry(m) = static_cast<float>(ms.dry_to_wet / ms.after_dry);
  } else {
    st->p_wet_dry(m) = 0.0f;
    if (raw) {
      notes->push_back(month + ": no dry day followed by another day: P(W|D) written as 0");
    }
  }
  if (ms.after_wet > 0) {
    st->p_wet_wet(m) = static_cast<float>(ms.wet_to_wet / ms.after_wet);
  } else {
    st->p_wet_wet(m) = 0.0f;
    if (raw) {
      notes->push_back(month + ": no wet day followed by another day: P(W|W) written as 0");
    }
  }

  st->rad(m) = ms.rad.n > 0 ? static_cast<float>(ms.rad.Mean()) : 0.0f;
  st->wind(m) = ms.wind.n > 0 ? static_cast<float>(ms.wind.Mean()) : 0.0f;
  if (ms.rh.n > 0) {
    st->humidity(m) = static_cast<float>(ms.rh.Mean());
  } else if (ms.dew.n > 0) {
    st->humidity(m) = static_cast<float>(ms.dew.Mean());
  } else {
    st->humidity(m) = 0.0f;
  }
  for (int32_t j = 1; j <= 16; ++j) {
    st->dir(m, j) = ms.dir_days > 0 ? static_cast<float>(100.0 * ms.dir_count[j - 1] /
                                                         ms.dir_days)
                                    : 0.0f;
  }
}

// Months of a record with radiation that have none. None at all is said by
// the calibration, or left as the record is.
void NoteMissingRadiation(const ReadResult& input, const MonthSums sums[13],
                          std::vector<std::string>* notes) {
  if (!input.column[kRad]) return;
  std::string lacking;
  int32_t count = 0;
  for (int32_t m = 1; m <= 12; ++m) {
    if (sums[m].rad.n == 0) {
      lacking += count++ > 0 ? ", " : "";
      lacking += MonthName(m);
    }
  }
  if (count > 0 && count < 12) {
    notes->push_back(lacking + ": no radiation data: written as 0 (estimated by the program)");
  }
}

// A month without wind speeds takes the mean of the nearest months with
// them on either side: written as 0 the program would simulate calm days.
// Without any wind speed the program has none to draw from: it makes calm
// days, which the user must hear of once (LacksWind), not month by month.
void FillWindGaps(const MonthSums sums[13], MonthlyStats* st, std::vector<std::string>* notes) {
  bool any_wind = false;
  for (int32_t m = 1; m <= 12; ++m) any_wind = any_wind || sums[m].wind.n > 0;
  if (!any_wind) return;
  std::string filled;
  F12 speed = st->wind;
  for (int32_t m = 1; m <= 12; ++m) {
    if (sums[m].wind.n > 0) continue;
    int32_t before = m, after = m;
    do before = (before + 10) % 12 + 1; while (sums[before].wind.n == 0);
    do after = after % 12 + 1; while (sums[after].wind.n == 0);
    speed(m) = 0.5f * (st->wind(before) + st->wind(after));
    filled += filled.empty() ? "" : ", ";
    filled += MonthName(m);
  }
  if (!filled.empty()) {
    notes->push_back(filled + ": no wind speed in the record: the mean of the nearest months "
                     "with one on either side written");
  }
  st->wind = speed;
}

// Fractions and dew points share one row; the program tells them apart
// only by a month above 1, so a row it would misread is written missing.
void SetHumidityRow(const ReadResult& input, const MonthSums sums[13], MonthlyStats* st,
                    std::vector<std::string>* notes) {
  if (input.column[kRh]) {
    std::string lacking;
    int32_t count = 0;
    for (int32_t m = 1; m <= 12; ++m) {
      if (sums[m].rh.n == 0) {
        st->humidity(m) = 0.0f;
        lacking += count++ > 0 ? ", " : "";
        lacking += MonthName(m);
      }
    }
    // An empty column is one note, not twelve.
    if (count == 12) lacking = "every month";
    if (count > 0) {
      notes->push_back(lacking + ": no humidity data: written as 0 (estimated by the program)");
    }
    return;
  }
  if (!input.column[kDewPoint]) return;
  bool all_dew = true;  // every month's humidity is a mean dew point
  for (int32_t m = 1; m <= 12; ++m) all_dew = all_dew && sums[m].rh.n == 0 && sums[m].dew.n > 0;
  float top = -1000.0f;
  for (int32_t m = 1; m <= 12; ++m) top = std::fmax(top, st->humidity(m));
  if (all_dew && top > 1.0f) {
    st->dew_points = true;
  } else {
    st->humidity.Fill(0.0f);
    notes->push_back(std::string(all_dew ? "no monthly mean dew point above 1 deg C"
                                         : "dew points missing in some month") +
                     ": the humidity row is written as 0 (estimated by the program)");
  }
}

// The direction rows are kept only when every month has directions.
void CheckDirectionRows(const ReadResult& input, const MonthSums sums[13], MonthlyStats* st,
                        std::vector<std::string>* notes) {
  bool all_dir = input.column[kWindDir];
  for (int32_t m = 1; m <= 12; ++m) all_dir = all_dir && sums[m].dir_days != 0;
  st->have_dir = all_dir;
  if (input.column[kWindDir] && !all_dir) {
    st->dir.Fill(0.0f);
    notes->push_back("wind directions missing in some month: direction rows written as 0");
  }
  if (all_dir) {
    for (int32_t j = 1; j <= 16; ++j) {
      if (st->dir(1, j) <= 0.0f) {
        notes->push_back("direction sector " + std::to_string(j) + " has no January day: "
                         "the program takes the whole sector row as missing (1 in every month)");
      }
    }
  }
}

}  // namespace

bool ComputeMonthlyStats(const ReadResult& input, float threshold, bool raw,
                         MonthlyStats* st, std::vector<std::string>* notes,
                         std::string* err) {
  MonthSums sums[13];
  const std::vector<DailyRecord>& recs = input.records;
  SumMonths(recs, threshold, sums);

  st->threshold = threshold;
  st->first = recs.front();
  st->last = recs.back();
  st->days = static_cast<int32_t>(recs.size());
  st->half_hour.Fill(0.0f);

  if (!RefuseLackingMonths(recs, sums, err)) return false;
  for (int32_t m = 1; m <= 12; ++m) SetMonth(m, sums[m], raw, st, notes);
  NoteMissingRadiation(input, sums, notes);
  FillWindGaps(sums, st, notes);
  SetHumidityRow(input, sums, st, notes);
  NoteForeignUnits(input, *st, notes);
  CheckDirectionRows(input, sums, st, notes);
  return true;
}

bool LacksWind(const MonthlyStats& st) {
  for (int32_t m = 1; m <= 12; ++m) {
    if (st.wind(m) > 0.0f) return false;
  }
  return true;
}

bool LacksRadiation(const MonthlyStats& st) {
  for (int32_t m = 1; m <= 12; ++m) {
    if (st.rad(m) > 0.0f) return false;
  }
  return true;
}

bool ReadWindFile(const std::string& path, MonthlyStats* wind, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = "--wind: cannot open " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  static const Layout kSkip(R"L(())L");
  static const Layout kRow(kMonthlyRowLayout);
  TextRecords src(all);
  ReadError re;
  if (!kSkip.Read(&src, {}, &re) || !kSkip.Read(&src, {}, &re) ||
      !kRow.Read(&src, {wind->wind}, &re)) {
    *err = "--wind: " + path + " line 3: no row of twelve monthly mean speeds (12F6.2) where the "
           "monthly wind file has one";
    return false;
  }
  for (int32_t m = 1; m <= 12; ++m) {
    const float v = wind->wind(m);
    if (!(v > 0.0f) || !(v < 100.0f)) {
      *err = "--wind: " + path + " line 3: " + MonthName(m) + " mean speed " + Number(v) +
             ": a monthly mean above 0 and under 100 m/s is needed";
      return false;
    }
  }
  wind->have_dir = true;
  for (int32_t j = 1; j <= 16 && wind->have_dir; ++j) {
    F12 row;
    wind->have_dir = kRow.Read(&src, {row}, &re);
    for (int32_t m = 1; m <= 12 && wind->have_dir; ++m) {
      wind->dir(m, j) = row(m);
      wind->have_dir = row(m) >= 0.0f && row(m) <= 100.0f;
    }
  }
  if (wind->have_dir) {
    for (int32_t m = 1; m <= 12; ++m) {
      float sum = 0.0f;
      for (int32_t j = 1; j <= 16; ++j) sum += wind->dir(m, j);
      wind->have_dir = wind->have_dir && sum > 0.0f;
    }
  }
  return true;
}

void TakeWind(const MonthlyStats& wind, const std::string& path, MonthlyStats* st,
              std::vector<std::string>* notes) {
  st->wind = wind.wind;
  std::string taken = "wind speeds";
  if (!st->have_dir && wind.have_dir) {
    st->dir = wind.dir;
    st->have_dir = true;
    taken += " and directions";
  }
  notes->push_back("no wind speed in the record: the monthly " + taken + " of " + path +
                   " written");
}

}  // namespace vork::stats
