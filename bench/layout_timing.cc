#include "layout_timing.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/daily_record.h"
#include "common/errors.h"
#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"

namespace vork::bench {
namespace {

// Distinct records cycled through, so that the branches of the converters
// see varied digits and signs rather than one value over and over.
constexpr int32_t kSamples = 1024;  // a power of two

// Keeps the results of the timed loops observable.
volatile int64_t g_sink = 0;

class Uniform {  // a small congruential generator, fixed seed
 public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }

 private:
  uint32_t state_ = 12345u;
};

struct DailyValues {
  int32_t year, month, day;
  float v[daily::kValueCount];
};

// Values of the ranges a daily record holds, with dry days, negatives and
// the odd value too wide for its field.
std::vector<DailyValues> DailySamples() {
  Uniform u;
  std::vector<DailyValues> s(kSamples);
  for (int32_t k = 0; k < kSamples; ++k) {
    DailyValues& d = s[k];
    d.year = 1950 + k / 365;
    d.month = 1 + (k / 31) % 12;
    d.day = 1 + k % 28;
    d.v[0] = 30.0f * u.Next();
    d.v[1] = -10.0f + 45.0f * u.Next();
    d.v[2] = d.v[1] - 15.0f * u.Next();
    const float w = u.Next();
    d.v[3] = w < 0.7f ? 0.0f : 200.0f * (w - 0.7f) * (w - 0.7f);
    if (k % 200 == 7) d.v[3] = 1234.5f;
    d.v[4] = u.Next();
    d.v[5] = 12.0f * u.Next();
    d.v[6] = 6.2832f * u.Next();
    d.v[7] = -20.0f + 60.0f * u.Next();
    d.v[8] = u.Next();
  }
  return s;
}

// Monthly rows as users write them: points written out, implied decimals,
// blank months, with and without a label in the skipped columns.
std::vector<std::string> RowSamples() {
  static const Layout kRow(kMonthlyRowLayout);
  Uniform u;
  std::vector<std::string> rows(kSamples);
  F12 values;
  for (int32_t k = 0; k < kSamples; ++k) {
    for (int32_t m = 1; m <= 12; ++m) values(m) = -20.0f + 120.0f * u.Next();
    std::string& r = rows[k];
    if (!kRow.Write({values}, &r)) throw RunError("cannot write a sample row");
    r.resize(r.size() - 2);  // records come without CR LF
    switch (k % 4) {
      case 0:
        r += "  TMX";
        break;
      case 1:  // no decimal point: the last two digits are the decimals
        for (size_t f = 0; f + 6 <= r.size(); f += 6) {
          std::string field = r.substr(f, 6);
          field.erase(std::remove(field.begin(), field.end(), '.'), field.end());
          r.replace(f, 6, std::string(6 - field.size(), ' ') + field);
        }
        r += "  PRCP";
        break;
      case 2:  // missing months left blank
        r.replace(6 * (k % 12), 6, 6, ' ');
        r.replace(6 * ((k + 5) % 12), 6, 6, ' ');
        break;
      default:
        break;
    }
  }
  return rows;
}

class MemoryRecords : public RecordSource {
 public:
  explicit MemoryRecords(const std::vector<std::string>& rows) : rows_(rows) {}
  bool NextRecord(std::string_view* record) override {
    *record = rows_[static_cast<size_t>(count_) & (kSamples - 1)];
    ++count_;
    return true;
  }
  int32_t RecordNumber() const override { return count_; }

 private:
  const std::vector<std::string>& rows_;
  int32_t count_ = 0;
};

PerRecord Summarise(const std::vector<double>& ns_per_record) {
  PerRecord p;
  p.min_ns = *std::min_element(ns_per_record.begin(), ns_per_record.end());
  double sum = 0;
  for (double x : ns_per_record) sum += x;
  p.mean_ns = sum / static_cast<double>(ns_per_record.size());
  return p;
}

}  // namespace

PerRecord TimeDailyWrites(int32_t records, int32_t repeats) {
  static const Layout kDaily(daily::kRecordLayout);
  const std::vector<DailyValues> samples = DailySamples();
  std::string line;
  line.reserve(256);
  int64_t sink = 0;
  bool ok = true;
  std::vector<double> ns;
  // Pass 0 warms caches and the branch predictor and is not counted.
  for (int32_t pass = 0; pass <= repeats; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t n = 0; n < records; ++n) {
      const DailyValues& d = samples[static_cast<size_t>(n) & (kSamples - 1)];
      line.clear();
      ok &= kDaily.Write({d.year, d.month, d.day, d.v[0], d.v[1], d.v[2], d.v[3], d.v[4],
                          d.v[5], d.v[6], d.v[7], d.v[8]},
                         &line);
      sink += static_cast<int64_t>(line.size());
    }
    const auto stop = std::chrono::steady_clock::now();
    if (pass > 0) {
      ns.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / records);
    }
  }
  if (!ok) throw RunError("a daily record could not be written");
  g_sink = g_sink + sink;
  return Summarise(ns);
}

PerRecord TimeRowReads(int32_t records, int32_t repeats) {
  static const Layout kRow(kMonthlyRowLayout);
  const std::vector<std::string> rows = RowSamples();
  F12 values;
  ReadError err;
  float sink = 0.0f;
  std::vector<double> ns;
  for (int32_t pass = 0; pass <= repeats; ++pass) {
    MemoryRecords src(rows);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t n = 0; n < records; ++n) {
      if (!kRow.Read(&src, {values}, &err)) {
        throw RunError("a sample row could not be read: " + err.Detail());
      }
      sink += values(1);
    }
    const auto stop = std::chrono::steady_clock::now();
    if (pass > 0) {
      ns.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / records);
    }
  }
  g_sink = g_sink + static_cast<int64_t>(sink);
  return Summarise(ns);
}

}  // namespace vork::bench
