// Radiation and humidity as the program simulates them from the written
// rows: the monthly means of a synthetic record whose wet days are darker
// and damper, reached through the program's blending, wet/dry conditioning
// and caps; a humidity beyond the program's reach named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/synthetic_record.h"
#include "tool_runner.h"

namespace vork::testing_support {
namespace {

constexpr double kPi = 3.14159265358979323846;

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
  while (index >= 0 && std::getline(in, line)) {
    std::stringstream row(line);
    std::string f;
    for (int i = 0; i <= index; ++i) std::getline(row, f, ',');
    out.push_back(f.empty() ? 0.0 : std::stod(f));
  }
  return out;
}

// A 30-year seasonal record at 45 N with radiation from 4 MJ/m2 in
// December to 24 in June (wet days at 60 %) and humidity `humid` on dry
// days, 0.95 on wet ones.
std::vector<std::string> Record(double humid) {
  SyntheticClimate c;
  for (int m = 1; m <= 12; ++m) {
    const double f = 0.3 + 0.15 * std::cos(2 * kPi * (m - 1) / 12);
    c.months[m - 1] = {f, f + 0.3 * (1 - f), {AmountKind::kGamma, 8.0, 1.1, 0}, 0, 0};
  }
  std::vector<std::string> lines = CsvLines(Generate(c, 1981, 30, 5));
  lines[0] += ",radiation,humidity,wind";
  for (size_t i = 1; i < lines.size(); ++i) {
    std::stringstream fields(lines[i]);
    std::string date, prcp;
    std::getline(fields, date, ',');
    std::getline(fields, prcp, ',');
    const int doy = (std::stoi(date.substr(5, 2)) - 1) * 30 + std::stoi(date.substr(8, 2));
    const bool wet = std::stod(prcp) >= 1.0;
    const double rad = (14.0 - 10.0 * std::cos(2 * kPi * (doy - 172 + 182) / 365.0)) *
                       (wet ? 0.6 : 1.0);
    char buf[64];
    std::snprintf(buf, sizeof buf, ",%.2f,%.3f,3.0", rad, wet ? 0.95 : humid);
    lines[i] += buf;
  }
  return lines;
}

TEST(RadiationHumidity, MonthlyMeansAreReached) {
  TempDir dir;
  dir.Put("in.csv", Record(0.7), "\n");
  std::string err;
  ASSERT_EQ(0, dir.Stats("--latitude 45 --check 1000 --report r.csv in.csv S.WP1 S.WND", &err))
      << err;
  const std::string report = dir.Text("r.csv");
  for (const auto& [obs, sim, tolerance] :
       {std::tuple{"obs_rad_MJ", "sim_rad_MJ", 0.02}, std::tuple{"obs_rh", "sim_rh", 0.01}}) {
    const std::vector<double> o = Column(report, obs), s = Column(report, sim);
    ASSERT_EQ(13u, s.size()) << report;
    for (int m = 1; m <= 12; ++m) {
      EXPECT_NEAR(1.0, s[m] / o[m], tolerance) << sim << ", month " << m << "\n" << report;
    }
  }
}

TEST(RadiationHumidity, HumidityOutOfReachIsNamed) {
  TempDir dir;
  dir.Put("in.csv", Record(0.97), "\n");
  std::string err;
  ASSERT_EQ(0, dir.Stats("in.csv S.WP1 S.WND", &err)) << err;
  EXPECT_NE(std::string::npos, err.find("January: a mean humidity of 0.9")) << err;
  EXPECT_NE(std::string::npos, err.find("is out of reach: the program makes at most")) << err;
  EXPECT_EQ(" 0.990", dir.Lines("S.WP1")[14].substr(0, 6));
}

}  // namespace
}  // namespace vork::testing_support
