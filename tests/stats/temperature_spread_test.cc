// The daily spread of Tmax and Tmin as the program simulates it from the
// written deviations, on synthetic records of known spread: reached where
// it can be, and where the program's shift of wet and dry days alone is
// wider (a tropical month), the least deviation written and the month
// named.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stats/monthly_stats.h"
#include "support/synthetic_record.h"
#include "tool_runner.h"

namespace vork::testing_support {
namespace {

// Column `name` of a report, months 1-12 (index 0 unused).
std::vector<double> Column(const std::string& report, const std::string& name) {
  std::istringstream in(report);
  std::string line;
  std::getline(in, line);
  std::stringstream header(line);
  int index = -1, k = 0;
  for (std::string f; std::getline(header, f, ','); ++k) {
    if (f == name) index = k;
  }
  std::vector<double> out(1, 0.0);
  if (index < 0) return out;
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string f;
    for (int i = 0; i <= index; ++i) std::getline(row, f, ',');
    out.push_back(f.empty() ? 0.0 : std::stod(f));
  }
  return out;
}

SyntheticClimate Climate(double tmax, double tmin, double amplitude, double noise,
                         double wet_fraction) {
  SyntheticClimate c;
  for (MonthClimate& mc : c.months) {
    mc = {wet_fraction, wet_fraction + 0.2 * (1 - wet_fraction),
          {AmountKind::kGamma, 9.0, 1.1, 0}, 0, 0};
  }
  c.tmax_mean = tmax;
  c.tmin_mean = tmin;
  c.amplitude = amplitude;
  c.noise_sd = noise;
  return c;
}

TEST(TemperatureSpread, TemperateRecordIsReachedEveryMonth) {
  TempDir dir;
  dir.Put("in.csv", CsvLines(Generate(Climate(15, 5, 10, 3, 0.3), 1981, 30, 7)), "\n");
  std::string err;
  ASSERT_EQ(0, dir.Stats("--calm --check 1000 --report r.csv in.csv S.WP1 S.WND", &err)) << err;
  const std::string report = dir.Text("r.csv");
  for (const char* v : {"tmax", "tmin"}) {
    const std::vector<double> obs = Column(report, std::string("obs_sd_") + v + "_C");
    const std::vector<double> sim = Column(report, std::string("sim_sd_") + v + "_C");
    ASSERT_EQ(13u, sim.size()) << report;
    for (int m = 1; m <= 12; ++m) {
      EXPECT_NEAR(1.0, sim[m] / obs[m], 0.05) << v << ", month " << m << "\n" << report;
    }
  }
  EXPECT_EQ(std::string::npos, err.find("out of reach")) << err;
}

// Diurnal range 7 deg C, Tmax spread 1.3, half the days wet: shifting wet
// and dry days by half the range alone spreads Tmax by about 1.75.
TEST(TemperatureSpread, TropicalMonthsOutOfReachAreNamed) {
  TempDir dir;
  dir.Put("in.csv", CsvLines(Generate(Climate(31, 24, 0, 1.3, 0.5), 1991, 20, 11)), "\n");
  std::string err;
  ASSERT_EQ(0, dir.Stats("--calm --check 300 --report r.csv in.csv S.WP1 S.WND", &err)) << err;
  const std::vector<std::string> wp1 = dir.Lines("S.WP1");
  ASSERT_EQ(16u, wp1.size());
  const std::vector<double> sim = Column(dir.Text("r.csv"), "sim_sd_tmax_C");
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ("  0.01", wp1[4].substr(6 * (m - 1), 6)) << "SDMX, month " << m;
    const std::string name = stats::kMonthNames[m - 1];
    EXPECT_NE(std::string::npos, err.find(name + ": a daily Tmax spread of 1.")) << err;
    EXPECT_GT(sim[m], 1.5) << m;
  }
  EXPECT_NE(std::string::npos, err.find("months whose daily temperature spread misses")) << err;
  EXPECT_NE(std::string::npos, err.find("deviation at its least")) << err;
}

// A record without wind speeds is refused unless the user says what to
// do: a wind file from elsewhere, or calm days knowingly; a record with a
// month without them takes its neighbours' mean.
TEST(MissingWind, RefusedUnlessAWindFileOrCalmIsGiven) {
  const std::string seattle_wnd = std::string(VORK_SOURCE_DIR) + "/examples/run/SEATTLE.WND";
  TempDir dir;
  std::vector<std::string> csv = CsvLines(Generate(Climate(15, 5, 10, 3, 0.3), 2001, 2, 3));
  dir.Put("in.csv", csv, "\n");
  std::string err;
  EXPECT_EQ(1, dir.Run("'" + ToolPath() + "' in.csv S.WP1 S.WND", &err));
  EXPECT_NE(std::string::npos,
            err.find("vork-stats: in.csv has no wind speeds: give the station's monthly means "
                     "with --wind FILE (a monthly wind file, as vork reads), or write 0 m/s "
                     "with --calm"))
      << err;
  EXPECT_FALSE(dir.Exists("S.WP1"));
  EXPECT_FALSE(dir.Exists("S.WND"));

  ASSERT_EQ(0, dir.Stats("--calm in.csv S.WP1 S.WND", &err)) << err;
  EXPECT_EQ("  0.00  0.00", dir.Lines("S.WND")[2].substr(0, 12));

  ASSERT_EQ(0, dir.Stats("--wind '" + seattle_wnd + "' in.csv S.WP1 S.WND", &err)) << err;
  const std::vector<std::string> want = ReadLines(seattle_wnd), got = dir.Lines("S.WND");
  ASSERT_EQ(want.size(), got.size());
  for (size_t r = 2; r < want.size(); ++r) EXPECT_EQ(want[r], got[r]) << "record " << r + 1;
  EXPECT_EQ(want[2].substr(0, 72), dir.Lines("S.WP1")[15].substr(0, 72)) << "WSPD";

  dir.PutText("bad.wnd", "\n\n  1.00  0.00\n");
  EXPECT_EQ(1, dir.Stats("--wind bad.wnd in.csv S.WP1 S.WND", &err));
  EXPECT_NE(std::string::npos, err.find("--wind: bad.wnd line 3: February mean speed 0")) << err;

  // Wind in every month but March: March takes the mean of February (2)
  // and April (4).
  csv[0] += ",wind";
  for (size_t i = 1; i < csv.size(); ++i) {
    const int month = std::stoi(csv[i].substr(5, 2));
    csv[i] += month == 3 ? "," : "," + std::to_string(month);
  }
  dir.Put("some.csv", csv, "\n");
  ASSERT_EQ(0, dir.Run("'" + ToolPath() + "' some.csv S.WP1 S.WND", &err)) << err;
  EXPECT_EQ("  1.00  2.00  3.00  4.00", dir.Lines("S.WND")[2].substr(0, 24));
  EXPECT_NE(std::string::npos,
            err.find("March: no wind speed in the record: the mean of the nearest months"))
      << err;
}

}  // namespace
}  // namespace vork::testing_support
