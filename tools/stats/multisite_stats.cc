#include "multisite_stats.h"

#include <algorithm>
#include <numeric>
#include <sstream>

#include "common/calendar.h"
#include "simulated_day.h"

namespace vork::stats {

namespace {

// Phi^-1 by bisection on erfc: for ranks only, so speed does not matter.
double NormalQuantile(double p) {
  double lo = -9, hi = 9;
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (lo + hi);
    (0.5 * std::erfc(-mid * M_SQRT1_2) < p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

void Place(DailySeries* s, int32_t day, int32_t month, float rain, float tmax, float tmin,
           float rad) {
  const size_t i = static_cast<size_t>(day - s->first_day);
  if (i >= s->month.size()) {
    s->month.resize(i + 1, 0);
    s->rain.resize(i + 1, NAN);
    s->tmax.resize(i + 1, NAN);
    s->tmin.resize(i + 1, NAN);
    s->rad.resize(i + 1, NAN);
  }
  s->month[i] = static_cast<int8_t>(month);
  s->rain[i] = rain;
  s->tmax[i] = tmax;
  s->tmin[i] = tmin;
  s->rad[i] = rad;
}

}  // namespace

double Moments::Correlation() const {
  if (n < 3) return NAN;
  const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n, c = sxy - sx * sy / n;
  if (!(vx > 0) || !(vy > 0)) return NAN;
  return c / std::sqrt(vx * vy);
}

DailySeries SeriesFromRecords(const std::vector<DailyRecord>& records, float wet_threshold) {
  DailySeries s;
  s.wet_threshold = wet_threshold;
  if (records.empty()) return s;
  s.first_day = DayNumber(records.front().year, records.front().month, records.front().day);
  for (const DailyRecord& r : records) {
    auto v = [&](Var k) { return r.have[k] ? r.value[k] : NAN; };
    Place(&s, DayNumber(r.year, r.month, r.day), r.month, v(kRain), v(kTmax), v(kTmin), v(kRad));
  }
  return s;
}

bool SeriesFromDailyFile(const std::string& text, const std::string& name, DailySeries* out,
                         std::string* err) {
  DailySeries s;
  std::stringstream lines(text);
  int32_t n = 0;
  bool first = true;
  for (std::string line; std::getline(lines, line);) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SimulatedDay sd;
    const bool ok = ReadSimulatedDay(line, n, &sd);
    const int32_t year = sd.year, month = sd.month, day = sd.day;
    const float* v = sd.v;
    if (!ok || day < 1 || day > 31) {
      *err = name + ": line " + std::to_string(n) + " cannot be read as a daily record";
      return false;
    }
    const int32_t d = DayNumber(year, month, day);
    if (first) {
      s.first_day = d;
      first = false;
    } else if (d < s.first_day) {
      *err = name + ": line " + std::to_string(n) + " is dated before the first line";
      return false;
    }
    // The header record holds the precipitation in whole millimetres.
    Place(&s, d, month, v[3], v[1], v[2], v[0]);
  }
  if (first) {
    *err = name + ": no daily record";
    return false;
  }
  *out = std::move(s);
  return true;
}

namespace {

// Where day number `day` falls in its month: 0 at its start, 1 at its end,
// 0.5 in the middle of its middle day.
double PlaceInMonth(int32_t day) {
  int32_t year, month, dom;
  CivilFromDays(day, &year, &month, &dom);
  return (dom - 0.5) / MonthLength(year, month);
}

}  // namespace

GroupStatistics ComputeGroupStatistics(const std::vector<DailySeries>& series) {
  GroupStatistics g;
  g.n = series.size();
  const size_t n = g.n;
  g.station.assign(n * 12, {});
  g.pair.assign(n * (n - 1) / 2 * 12, {});
  g.overlap_days.assign(n * (n - 1) / 2, 0);
  // Each station's means by calendar month and wet/dry state, and the
  // normal scores of its wet-day amounts by month.
  struct Own {
    double sum[kPairVarCount][12][2] = {}, count[kPairVarCount][12][2] = {};
    // The day's mean: the means of the calendar months either side,
    // interpolated to the day from the months' middles, so that what the
    // stations share of the climate's change within a month (fast in
    // spring and autumn) does not count as correlated weather. A month
    // without such days on a side keeps its own mean.
    double Mean(int k, int m, bool wet, double place) const {
      const double own_mean = sum[k][m - 1][wet] / count[k][m - 1][wet];
      const int side = place < 0.5 ? -1 : 1;
      const int n = (m - 1 + side + 12) % 12;
      if (count[k][n][wet] == 0) return own_mean;
      const double t = std::fabs(place - 0.5);
      return own_mean + t * (sum[k][n][wet] / count[k][n][wet] - own_mean);
    }
    std::vector<float> score;       // by day; NaN unless wet
    std::vector<int32_t> last_wet;  // by day: the latest wet day before it, or -1
  };
  std::vector<Own> own(n);
  int32_t first = INT32_MAX, last = INT32_MIN;
  for (size_t i = 0; i < n; ++i) {
    const DailySeries& s = series[i];
    Own& o = own[i];
    const size_t len = s.month.size();
    o.score.assign(len, NAN);
    o.last_wet.assign(len, -1);
    std::vector<std::vector<size_t>> wet_days(12);
    int32_t previous = -1;
    for (size_t d = 0; d < len; ++d) {
      const int m = s.month[d];
      o.last_wet[d] = previous;
      if (m == 0 || std::isnan(s.rain[d])) continue;
      const bool wet = s.rain[d] >= s.wet_threshold;
      StationMonth& sm = g.station[i * 12 + m - 1];
      sm.days += 1;
      if (wet) {
        sm.wet += 1;
        wet_days[m - 1].push_back(d);
        previous = static_cast<int32_t>(d) + s.first_day;
      }
      const float v[kPairVarCount] = {s.tmax[d], s.tmin[d], s.rad[d]};
      for (int k = 0; k < kPairVarCount; ++k) {
        if (std::isnan(v[k])) continue;
        o.sum[k][m - 1][wet] += v[k];
        o.count[k][m - 1][wet] += 1;
      }
    }
    for (auto& days : wet_days) {
      std::vector<size_t> order(days.size());
      std::iota(order.begin(), order.end(), 0);
      std::stable_sort(order.begin(), order.end(),
                       [&](size_t x, size_t y) { return s.rain[days[x]] < s.rain[days[y]]; });
      // Ties share the mean of their ranks.
      for (size_t r = 0; r < order.size();) {
        size_t e = r;
        while (e + 1 < order.size() && s.rain[days[order[e + 1]]] == s.rain[days[order[r]]]) ++e;
        const double rank = 0.5 * static_cast<double>(r + e) + 1.0;
        const float z = static_cast<float>(NormalQuantile((rank - 0.5) / days.size()));
        for (size_t k = r; k <= e; ++k) o.score[days[order[k]]] = z;
        r = e + 1;
      }
    }
    if (len > 0) {
      first = std::min(first, s.first_day);
      last = std::max(last, s.first_day + static_cast<int32_t>(len) - 1);
    }
  }
  for (int k = 0; k < kPairVarCount; ++k) {
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      for (int m = 0; m < 12; ++m) any = any || own[i].count[k][m][0] + own[i].count[k][m][1] > 0;
    }
    g.have[k] = any;
  }
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = a + 1; b < n; ++b) {
      const DailySeries &sa = series[a], &sb = series[b];
      const size_t p = g.PairIndex(a, b);
      const int32_t from = std::max(sa.first_day, sb.first_day);
      const int32_t to = std::min(sa.first_day + static_cast<int32_t>(sa.month.size()),
                                  sb.first_day + static_cast<int32_t>(sb.month.size()));
      for (int32_t day = from; day < to; ++day) {
        const size_t da = static_cast<size_t>(day - sa.first_day);
        const size_t db = static_cast<size_t>(day - sb.first_day);
        const int m = sa.month[da];
        if (m == 0 || sb.month[db] == 0) continue;
        const double place = PlaceInMonth(day);
        PairMonth& pm = g.pair[p * 12 + m - 1];
        const float ra = sa.rain[da], rb = sb.rain[db];
        const bool rain_known = !std::isnan(ra) && !std::isnan(rb);
        const bool wa = rain_known && ra >= sa.wet_threshold;
        const bool wb = rain_known && rb >= sb.wet_threshold;
        if (rain_known) {
          pm.rain_days += 1;
          g.overlap_days[p] += 1;
          pm.wet_a += wa;
          pm.wet_b += wb;
          if (wa && wb) {
            pm.joint_wet += 1;
            pm.same_previous += own[a].last_wet[da] == own[b].last_wet[db];
            pm.amount.Add(own[a].score[da], own[b].score[db]);
          }
        } else {
          continue;  // the anomalies need the day's wet/dry state
        }
        const float va[kPairVarCount] = {sa.tmax[da], sa.tmin[da], sa.rad[da]};
        const float vb[kPairVarCount] = {sb.tmax[db], sb.tmin[db], sb.rad[db]};
        for (int k = 0; k < kPairVarCount; ++k) {
          if (std::isnan(va[k]) || std::isnan(vb[k])) continue;
          pm.anomaly[k].Add(va[k] - own[a].Mean(k, m, wa, place),
                            vb[k] - own[b].Mean(k, m, wb, place));
        }
      }
    }
  }
  return g;
}

std::vector<int> WindowMonths(int m, int window) {
  std::vector<int> months;
  if (window == kAnnualCycle) return {m};
  if (window >= 12) {
    for (int k = 1; k <= 12; ++k) months.push_back(k);
    return months;
  }
  for (int k = -(window / 2); k <= window / 2; ++k) months.push_back((m + k + 23) % 12 + 1);
  return months;
}

namespace {
PairSummary WindowSummary(const GroupStatistics& g, size_t p, const std::vector<int>& months);
}  // namespace

namespace {

// The months' weighted mean; their mean and first harmonic c, fitted by
// least squares (the normal equations of three unknowns, solved by
// Cramer's rule); and whether the harmonic stands above the months' noise.
// FitCycle is false where there is no cycle (under five months).
struct CycleFit {
  double mean = NAN, c[3] = {NAN, NAN, NAN};
  bool harmonic_holds = false;
};

bool FitCycle(const double value[12], const double weight[12], CycleFit* out) {
  double m[3][3] = {}, r[3] = {}, sw = 0, swv = 0;
  int months = 0;
  for (int k = 0; k < 12; ++k) {
    if (!(weight[k] > 0) || std::isnan(value[k])) continue;
    ++months;
    sw += weight[k];
    swv += weight[k] * value[k];
    const double t = 2 * M_PI * k / 12, f[3] = {1, std::cos(t), std::sin(t)};
    for (int i = 0; i < 3; ++i) {
      r[i] += weight[k] * f[i] * value[k];
      for (int j = 0; j < 3; ++j) m[i][j] += weight[k] * f[i] * f[j];
    }
  }
  if (months < 5) return false;
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  if (!(std::fabs(d) > 0)) return false;
  for (int q = 0; q < 3; ++q) {
    double mq[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) mq[i][j] = j == q ? r[i] : m[i][j];
    }
    out->c[q] = det(mq) / d;
  }
  out->mean = swv / sw;
  // An F test of the harmonic against the mean alone, at the 5 % level,
  // the noise taken from the months' scatter about the cycle.
  double full = 0, reduced = 0;
  for (int k = 0; k < 12; ++k) {
    if (!(weight[k] > 0) || std::isnan(value[k])) continue;
    const double t = 2 * M_PI * k / 12;
    const double e = value[k] - (out->c[0] + out->c[1] * std::cos(t) + out->c[2] * std::sin(t));
    full += weight[k] * e * e;
    reduced += weight[k] * (value[k] - out->mean) * (value[k] - out->mean);
  }
  // The F distribution's upper 5 % points for 2 and 2-9 degrees of freedom.
  static constexpr double kCritical[10] = {0, 0, 19.00, 9.55, 6.94, 5.79, 5.14, 4.74, 4.46, 4.26};
  const int df = months - 3;
  out->harmonic_holds = (reduced - full) / 2 > kCritical[df] * full / df;
  return true;
}

}  // namespace

double AnnualCycleAt(const double value[12], const double weight[12], int month, Harmonic h) {
  CycleFit f;
  if (!FitCycle(value, weight, &f)) return NAN;
  if (h == Harmonic::kDropped || (h == Harmonic::kTested && !f.harmonic_holds)) return f.mean;
  const double t = 2 * M_PI * (month - 1) / 12;
  return f.c[0] + f.c[1] * std::cos(t) + f.c[2] * std::sin(t);
}

namespace {

// The twelve months' own statistics of pair p and their weights, the
// share of days wet at both as its excess over the product of the two
// stations' wet-day fractions (a difference, which the months' noise
// leaves unbiased, unlike a ratio): the cycle smooths the excess, and the
// month's own product is added back.
struct MonthValues {
  PairSummary own[12];
  double v[5][12], w[5][12], product[12];
};

void MonthsOfPair(const GroupStatistics& g, size_t p, MonthValues* out) {
  for (int k = 0; k < 12; ++k) {
    const PairSummary& own = out->own[k] = WindowSummary(g, p, {k + 1});
    const PairMonth& pm = g.pair[p * 12 + k];
    out->product[k] =
        pm.rain_days > 0 ? (pm.wet_a / pm.rain_days) * (pm.wet_b / pm.rain_days) : NAN;
    const double stat[5] = {own.joint_wet - out->product[k], own.amount, own.anomaly[0],
                            own.anomaly[1], own.anomaly[2]};
    const double n[5] = {pm.rain_days, pm.amount.n, pm.anomaly[0].n, pm.anomaly[1].n,
                         pm.anomaly[2].n};
    for (int q = 0; q < 5; ++q) {
      out->v[q][k] = stat[q];
      out->w[q][k] = n[q];
    }
  }
}

}  // namespace

PairSummary SummarisePair(const GroupStatistics& g, size_t a, size_t b, int month) {
  if (g.window == kAnnualCycle) {
    // The months' own statistics, smoothed by the annual cycle; the counts
    // stay the month's own.
    const size_t p = g.PairIndex(a, b);
    MonthValues mv;
    MonthsOfPair(g, p, &mv);
    // Each statistic's harmonic kept where it stands above the months'
    // noise; a run's statistics keep or drop it as the records' do, so that
    // the two are compared alike.
    Harmonic kind[5];
    for (int q = 0; q < 5; ++q) {
      CycleFit f;
      bool holds = FitCycle(mv.v[q], mv.w[q], &f) && f.harmonic_holds;
      if (g.records != nullptr) {
        MonthValues rv;
        MonthsOfPair(*g.records, p, &rv);
        holds = FitCycle(rv.v[q], rv.w[q], &f) && f.harmonic_holds;
      }
      kind[q] = holds ? Harmonic::kKept : Harmonic::kDropped;
    }
    PairSummary s = mv.own[month - 1];
    s.joint_wet = AnnualCycleAt(mv.v[0], mv.w[0], month, kind[0]) + mv.product[month - 1];
    s.joint_wet_seasonal = kind[0] == Harmonic::kKept;
    s.amount = AnnualCycleAt(mv.v[1], mv.w[1], month, kind[1]);
    for (int q = 0; q < kPairVarCount; ++q) {
      s.anomaly[q] = AnnualCycleAt(mv.v[2 + q], mv.w[2 + q], month, kind[2 + q]);
    }
    return s;
  }
  return WindowSummary(g, g.PairIndex(a, b), WindowMonths(month, g.window));
}

namespace {

PairSummary WindowSummary(const GroupStatistics& g, size_t p, const std::vector<int>& months) {
  PairSummary s;
  PairMonth w;
  for (int k : months) {
    const PairMonth& pm = g.pair[p * 12 + k - 1];
    w.rain_days += pm.rain_days;
    w.joint_wet += pm.joint_wet;
    w.amount.Add(pm.amount);
    for (int v = 0; v < kPairVarCount; ++v) w.anomaly[v].Add(pm.anomaly[v]);
  }
  s.rain_days = w.rain_days;
  s.joint_wet_days = w.joint_wet;
  if (w.rain_days > 0) s.joint_wet = w.joint_wet / w.rain_days;
  s.amount = w.amount.Correlation();
  for (int v = 0; v < kPairVarCount; ++v) s.anomaly[v] = w.anomaly[v].Correlation();
  return s;
}

}  // namespace

}  // namespace vork::stats
