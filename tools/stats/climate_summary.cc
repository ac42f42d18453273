/*
 * Reduces a daily series to climate figures in one pass. Add collects sums for the month, the year
 * and the spell in progress and closes each one when the date or the wetness changes; Result
 * closes the last ones and computes the figures. Days must come in date order. Result clears the
 * sums in progress, so a day added after it would find its month and year begun afresh.
 */
#include "climate_summary.h"

#include <algorithm>

namespace vork::stats {
namespace {

// A 31-day month needs 30 days and a 365-day year 347. No days at all fails, which keeps
// CloseMonth from dividing by 0.
bool Complete(int32_t present, int32_t length) {
  return present >= kCompleteShare * length;
}

int32_t YearLength(int32_t year) { return MonthLength(year, 2) == 29 ? 366 : 365; }

}  // namespace

double Percentile(std::vector<float>* values, double p) {
  if (values->empty()) return 0.0;
  const double h = (values->size() - 1) * p;
  const size_t k = static_cast<size_t>(h);
  // nth_element puts the k-th value in place with nothing smaller after it, so the next order
  // statistic is the minimum of the rest. For 1 to 5 and p = 0.95, h is 3.8, low 4, high 5 and the
  // result 4.8.
  std::nth_element(values->begin(), values->begin() + k, values->end());
  const double low = (*values)[k];
  if (k + 1 >= values->size()) return low;
  const double high = *std::min_element(values->begin() + k + 1, values->end());
  return low + (h - k) * (high - low);
}

void ClimateAccumulator::CloseMonth() {
  const int32_t length = MonthLength(year_, month_);
  if (Complete(month_prcp_days_, length)) {
    // 60 mm over 30 days of a 31-day month counts as 62 mm.
    iav_prcp_[month_].Add(month_prcp_ * length / month_prcp_days_);
    ++months_counted_prcp_;
  }
  if (Complete(month_tmax_days_, length)) iav_tmax_[month_].Add(month_tmax_ / month_tmax_days_);
  month_prcp_ = month_tmax_ = 0;
  month_prcp_days_ = month_tmax_days_ = 0;
}

void ClimateAccumulator::CloseYear() {
  const int32_t length = YearLength(year_);
  if (Complete(year_prcp_days_, length)) {
    annual_prcp_.Add(year_max_prcp_);
    ++years_counted_;
  }
  if (Complete(year_tmax_days_, length)) annual_tmax_.Add(year_max_tmax_);
  year_max_prcp_ = 0;
  // Starts far below any temperature, so that the first Tmax of the year replaces it even when
  // negative.
  year_max_tmax_ = -1e30f;
  year_prcp_days_ = year_tmax_days_ = 0;
}

// Stores the spell under its starting month if the caller saw it end and its start was seen;
// otherwise drops it.
void ClimateAccumulator::EndSpell(bool counts) {
  if (counts && spell_known_ && spell_length_ > 0) {
    (spell_wet_ ? wet_ : dry_)[spell_month_].push_back(static_cast<float>(spell_length_));
  }
  spell_length_ = 0;
}

void ClimateAccumulator::Add(const DailyRecord& d) {
  const int32_t number = DayNumber(d.year, d.month, d.day);
  if (!started_) {
    started_ = true;
    first_year_ = d.year;
    first_month_ = d.month;
    year_ = d.year;
    month_ = d.month;
    year_max_tmax_ = -1e30f;
  } else {
    // The month closes before the year, and both before year_ and month_ move on, because the
    // closing methods take their lengths from the old date.
    if (d.year != year_ || d.month != month_) CloseMonth();
    if (d.year != year_) {
      // Years the record skips entirely are closed empty.
      CloseYear();
    }
    year_ = d.year;
    month_ = d.month;
  }
  if (d.have[kTmax]) {
    tmax_[d.month].Add(d.value[kTmax]);
    month_tmax_ += d.value[kTmax];
    ++month_tmax_days_;
    ++year_tmax_days_;
    year_max_tmax_ = std::max(year_max_tmax_, d.value[kTmax]);
  }
  if (d.have[kTmin]) tmin_[d.month].Add(d.value[kTmin]);
  if (d.have[kRad]) rad_[d.month].Add(d.value[kRad]);
  if (d.have[kRh]) rh_[d.month].Add(d.value[kRh]);

  // True when yesterday was added and had precipitation. A missing date or value breaks the spell.
  const bool follows = last_had_prcp_ && number == last_day_ + 1;
  if (d.have[kRain]) {
    const float p = d.value[kRain];
    const bool wet = p >= threshold_;
    month_prcp_ += p;
    ++month_prcp_days_;
    ++year_prcp_days_;
    year_max_prcp_ = std::max(year_max_prcp_, p);
    if (wet) amounts_[d.month].push_back(p);
    if (!follows) {
      // After a gap (or at the start) the spell's start is not known.
      EndSpell(false);
      spell_known_ = false;
      spell_wet_ = wet;
      spell_length_ = 1;
    } else if (wet != spell_wet_) {
      EndSpell(true);
      // A change between consecutive days shows where the new spell starts. In a record of 3 dry,
      // 2 wet and 1 dry days, the first 3 are dropped and the wet spell of 2 is stored.
      spell_known_ = true;
      spell_wet_ = wet;
      spell_month_ = d.month;
      spell_length_ = 1;
    } else {
      ++spell_length_;
    }
  }
  last_had_prcp_ = d.have[kRain];
  last_day_ = number;
}

ClimateFigures ClimateAccumulator::Result() {
  ClimateFigures f;
  if (!started_) return f;
  CloseMonth();
  CloseYear();
  EndSpell(false);  // it may go on after the last day
  for (int32_t m = 1; m <= 12; ++m) {
    f.tmax(m) = static_cast<float>(tmax_[m].Mean());
    f.tmin(m) = static_cast<float>(tmin_[m].Mean());
    f.sd_tmax(m) = static_cast<float>(tmax_[m].StDev());
    f.sd_tmin(m) = static_cast<float>(tmin_[m].StDev());
    f.rad(m) = static_cast<float>(rad_[m].Mean());
    f.humidity(m) = static_cast<float>(rh_[m].Mean());
    f.iav_prcp(m) = static_cast<float>(iav_prcp_[m].StDev());
    f.iav_tmax(m) = static_cast<float>(iav_tmax_[m].StDev());
    f.years_prcp[m] = static_cast<int32_t>(iav_prcp_[m].n);
    f.years_tmax[m] = static_cast<int32_t>(iav_tmax_[m].n);
    auto mean = [](const std::vector<float>& v) {
      double s = 0;
      for (float x : v) s += x;
      return v.empty() ? 0.0f : static_cast<float>(s / v.size());
    };
    f.dry_mean(m) = mean(dry_[m]);
    f.wet_mean(m) = mean(wet_[m]);
    f.dry_p95(m) = static_cast<float>(Percentile(&dry_[m], 0.95));
    f.wet_p95(m) = static_cast<float>(Percentile(&wet_[m], 0.95));
    f.wet_p99(m) = static_cast<float>(Percentile(&amounts_[m], 0.99));
  }
  f.annual_max_prcp = static_cast<float>(annual_prcp_.Mean());
  f.hottest_day = static_cast<float>(annual_tmax_.Mean());
  f.years_max_prcp = static_cast<int32_t>(annual_prcp_.n);
  f.years_hottest = static_cast<int32_t>(annual_tmax_.n);
  // Counts calendar months, both ends included: November 2001 to February 2003 gives 24 + 2 - 11 +
  // 1 = 16. Months without any record are in the span, and so among those left out.
  const int32_t spanned_months = (year_ - first_year_) * 12 + month_ - first_month_ + 1;
  f.month_years_left_out = spanned_months - months_counted_prcp_;
  f.years_left_out = year_ - first_year_ + 1 - years_counted_;
  return f;
}

}  // namespace vork::stats
