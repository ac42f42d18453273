// Calibration of the precipitation rows. Each round fits every month on
// its own, as if the month's values held for all its days: a wet draw keeps
// its day with probability k, so the written probabilities are the wanted
// final ones divided by k, and the mean per wet day is the one whose kept
// amounts give the observed total. The expected climate of the whole year,
// blending and month ends included, then shows how far each month still
// misses, and the next round aims that much further.
#include "calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/layout.h"
#include "rain_model.h"
#include "stats_files.h"

namespace vork::stats {
namespace {

constexpr int32_t kMaxRounds = 40;
// The written decimals of the probabilities and skews leave a few tenths
// of a percent.
constexpr double kTolerance = 0.005;
// Limits of the written probabilities: kept by the program (above 0, P(W|W)
// above P(W|D), below 1) in their three written decimals.
constexpr double kMinWetDry = 0.001, kMaxWetDry = 0.997, kMaxWetWet = 0.999;
constexpr double kMinGap = 0.002;
constexpr double kMaxRain = 999.99;
constexpr double kMaxSkew = 99.0;
// The smallest generated amount lies this share of the way from the
// program's 1 mm (or the higher wet-day threshold) to the observed mean
// per wet day. Generated amounts crowd at their lower end, so an end near
// 1 mm would make the wet days swing with every small change of the mean.
constexpr double kFloorMargin = 0.1;
// How far a round may move a month's aim beyond its observed value.
constexpr double kMaxAim = 3.0;
// A month that misses its observed values by more than this is named.
constexpr double kReported = 0.05;

struct Targets {
  double wet = 0, p_wet_wet = 0, rain = 0;
};

struct MonthFit {
  float pwd = 0, pww = 0, rmo = 0, skew = 0;
};

// What the fit of a month keeps from the observations.
struct MonthBasis {
  float sd = 0, skew = 0;  // as written
  double floor = 0;        // smallest generated amount wanted, mm; 0 for none
};

// The records of a formatted file, for reading it back as the program does.
class TextSource : public RecordSource {
 public:
  explicit TextSource(const std::string& text) : lines_(SplitLines(text)) {}
  bool NextRecord(std::string_view* record) override {
    if (next_ >= lines_.size()) return false;
    *record = lines_[next_++];
    return true;
  }
  int32_t RecordNumber() const override { return static_cast<int32_t>(next_); }

 private:
  std::vector<std::string_view> lines_;
  size_t next_ = 0;
};

// The precipitation rows as the program reads the file that *st makes.
bool ReadBack(const MonthlyStats& st, RainRows* rows) {
  static const Layout kSkip(R"L(())L");
  static const Layout kRow(R"L((12F6.2,8X))L");
  std::string text, err;
  if (!FormatStatsFile(st, "", &text, &err)) return false;
  TextSource src(text);
  ReadError re;
  for (int32_t r = 1; r <= 6; ++r) {
    if (!kSkip.Read(&src, {}, &re)) return false;
  }
  return kRow.Read(&src, {rows->rmo}, &re) && kRow.Read(&src, {rows->sd}, &re) &&
         kRow.Read(&src, {rows->skew}, &re) && kRow.Read(&src, {rows->pwd}, &re) &&
         kRow.Read(&src, {rows->pww}, &re);
}

// A probability as the three decimals of its field give it back.
double Written(double p) { return std::round(p * 1000.0) / 1000.0; }

// The skew, at least the observed one, that puts the smallest amount the
// program generates for a mean per wet day RST1, PCF x (RST1 - 2 SD / skew),
// at basis.floor; in the two decimals written.
float PinnedSkew(const RainSetUp& setup, int32_t m, const MonthBasis& basis, float RST1) {
  if (setup.exponential || basis.floor <= 0) return basis.skew;
  float skew = basis.skew;
  // PCF hardly depends on the skew: a few rounds settle it.
  for (int32_t i = 0; i < 8; ++i) {
    const double pcf = CorrectionFactor(setup, m, RST1, basis.sd, skew);
    const double gap = RST1 - basis.floor / pcf;
    const double need = gap > 0 ? std::min(2.0 * basis.sd / gap, kMaxSkew) : kMaxSkew;
    const float next =
        std::max(basis.skew, static_cast<float>(std::ceil(need * 100.0 - 1.0E-6) / 100.0));
    if (next == skew) break;
    skew = next;
  }
  return skew;
}

// Month m alone: the rows whose kept days have `t`'s wet days, P(W|W) and
// precipitation. `mu` is the program's mean of a day's draw (after its
// exponential factor); returns the month's expected precipitation.
double MonthRain(const RainSetUp& setup, int32_t m, const MonthBasis& basis, const Targets& t,
                 double mu, MonthFit* fit) {
  const double L = CycleMonthLength(m);
  const double f = std::clamp(t.wet / L, 0.0, 0.999);
  const double b = std::clamp(t.p_wet_wet, f, 0.999);
  const double a = f * (1.0 - b) / (1.0 - f);  // final P(W|D) that keeps f with b
  const float RST1 = static_cast<float>(setup.exponential ? mu / setup.REXP : mu);
  fit->skew = PinnedSkew(setup, m, basis, RST1);
  const double pcf = CorrectionFactor(setup, m, RST1, basis.sd, fit->skew);
  const KeptAmount kept = Kept(setup, mu, basis.sd, fit->skew, pcf);
  // The chain draws with P + 0.001 and keeps a draw with probability k.
  auto needed = [&](double final_p) {
    if (final_p <= 0) return 0.0;
    return kept.k > 0 ? final_p / kept.k - 0.001 : 1.0;
  };
  const double q01 = Written(std::clamp(needed(a), kMinWetDry, kMaxWetDry));
  const double q11 = Written(std::min(kMaxWetWet, std::max(needed(b), q01 + kMinGap)));
  fit->pwd = static_cast<float>(q01);
  fit->pww = static_cast<float>(q11);
  const float XM = TableMonthLength(m);
  const float wet = XM * fit->pwd / (1.0f - fit->pww + fit->pwd);
  fit->rmo = static_cast<float>(std::min(kMaxRain, RST1 * (wet + 0.01)));
  const double d1 = std::min(1.0, q01 + 0.001), d2 = std::min(1.0, q11 + 0.001);
  const double pi = d1 * kept.k / (1.0 - d2 * kept.k + d1 * kept.k);
  return L * ((1.0 - pi) * d1 + pi * d2) * kept.e;
}

// The mean of a day's draw that gives month m the precipitation t.rain:
// the crossing nearest the observed mean per wet day.
MonthFit FitMonth(const RainSetUp& setup, int32_t m, const MonthBasis& basis, const Targets& t) {
  MonthFit fit;
  if (t.rain <= 0) {
    MonthRain(setup, m, basis, t, 0.0, &fit);
    return fit;
  }
  auto rain = [&](double mu) { return MonthRain(setup, m, basis, t, mu, &fit); };
  double lo = std::max(t.rain / std::max(t.wet, 1.0), 1.0E-3), hi = lo;
  if (rain(lo) > t.rain) {
    while (lo > 1.0E-6 && rain(lo) > t.rain) {
      hi = lo;
      lo *= 0.9;
    }
  } else {
    while (hi < 1.0E6 && fit.rmo < kMaxRain && rain(hi) < t.rain) {
      lo = hi;
      hi *= 1.1;
    }
  }
  for (int32_t i = 0; i < 16; ++i) {
    const double mid = std::sqrt(lo * hi);
    (rain(mid) < t.rain ? lo : hi) = mid;
  }
  rain(hi);
  return fit;
}

void Apply(const MonthFit fits[13], MonthlyStats* st) {
  for (int32_t m = 1; m <= 12; ++m) {
    st->p_wet_dry(m) = fits[m].pwd;
    st->p_wet_wet(m) = fits[m].pww;
    st->rain(m) = fits[m].rmo;
    st->rain_skew(m) = fits[m].skew;
  }
}

std::string Figure(const char* format, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

void CalibrateRainfall(MonthlyStats* st, std::vector<std::string>* notes) {
  const MonthlyStats observed = *st;
  // The observed months on the simulation's calendar.
  Targets want[13], aim[13];
  for (int32_t m = 1; m <= 12; ++m) {
    const double scale = CycleMonthLength(m) / st->length(m);
    want[m].wet = st->wet_days(m) * scale;
    want[m].rain = st->rain(m) * scale;
    // The program needs a wet day likelier after a wet day than after a dry
    // one; at least as likely as on any day of the month.
    const double f = want[m].wet / CycleMonthLength(m);
    want[m].p_wet_wet = std::max<double>(st->p_wet_wet(m), f);
    if (st->wet_days(m) > 0 && st->p_wet_wet(m) < f) {
      notes->push_back(std::string(kMonthNames[m - 1]) +
                       ": a wet day is no likelier after a wet day than on any day: "
                       "precipitation calibrated for independent days");
    }
    aim[m] = want[m];
  }

  RainRows rows;
  RainSetUp setup;
  if (!ReadBack(*st, &rows)) return;
  PrepareRainSetUp(rows, &setup);
  MonthBasis basis[13];
  const double cut = std::max(1.0, static_cast<double>(st->threshold));
  for (int32_t m = 1; m <= 12; ++m) {
    basis[m].sd = rows.sd(m);
    basis[m].skew = rows.skew(m);
    if (!setup.exponential && st->rain_mean(m) > cut) {
      basis[m].floor = cut + kFloorMargin * (st->rain_mean(m) - cut);
    }
  }
  if (setup.exponential) {
    notes->push_back("precipitation calibrated for the exponential distribution with exponent " +
                     Figure("%.1f", kDefaultExponent) +
                     ": leave the site file's exponent at 0 (or " +
                     Figure("%.1f", kDefaultExponent) + ")");
  }

  MonthFit fits[13], best[13];
  RainClimate sim, best_sim;
  double best_miss = INFINITY;
  for (int32_t round = 0; round < kMaxRounds; ++round) {
    for (int32_t m = 1; m <= 12; ++m) fits[m] = FitMonth(setup, m, basis[m], aim[m]);
    Apply(fits, st);
    if (!ReadBack(*st, &rows)) break;
    ExpectedClimate(rows, setup, &sim);
    double miss = 0;
    for (int32_t m = 1; m <= 12; ++m) {
      const Targets& w = want[m];
      Targets& a = aim[m];
      // The persistence keeps its observed aim: undoing the blending there
      // as well would turn the noise of a short record into a zigzag.
      if (w.wet > 0 && sim.wet_days(m) > 0) {
        miss = std::max(miss, std::fabs(sim.wet_days(m) / w.wet - 1.0));
        a.wet = std::clamp(a.wet * w.wet / sim.wet_days(m), w.wet / kMaxAim,
                           std::min(kMaxAim * w.wet, 0.999 * CycleMonthLength(m)));
      }
      if (w.rain > 0 && sim.rain(m) > 0) {
        miss = std::max(miss, std::fabs(sim.rain(m) / w.rain - 1.0));
        a.rain = std::clamp(a.rain * w.rain / sim.rain(m), w.rain / kMaxAim, kMaxAim * w.rain);
      }
    }
    if (miss < best_miss) {
      best_miss = miss;
      std::copy(fits, fits + 13, best);
      best_sim = sim;
    }
    if (miss < kTolerance) break;
  }
  if (!std::isfinite(best_miss)) {
    *st = observed;
    return;
  }
  Apply(best, st);

  for (int32_t m = 1; m <= 12; ++m) {
    const Targets& w = want[m];
    const bool wet_off = std::fabs(best_sim.wet_days(m) - w.wet) > kReported * w.wet;
    const bool rain_off = std::fabs(best_sim.rain(m) - w.rain) > kReported * w.rain;
    if (wet_off || rain_off) {
      notes->push_back(std::string(kMonthNames[m - 1]) + ": the program can only come to " +
                       Figure("%.1f", best_sim.wet_days(m)) + " wet days and " +
                       Figure("%.1f", best_sim.rain(m)) + " mm, against " +
                       Figure("%.1f", w.wet) + " and " + Figure("%.1f", w.rain) +
                       " observed");
    }
  }
}

}  // namespace vork::stats
