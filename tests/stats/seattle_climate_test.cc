// The whole chain on the bundled Seattle record: vork-stats turns the
// observed days into statistics, the program simulates them, and the
// simulated months must look like the observed ones. A second station is
// the same record with every wet July day given the July mean: without a
// deviation the program draws every amount from its exponential
// distribution, which vork-stats must calibrate for as well.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "climate_pipeline.h"

namespace vork::testing_support {
namespace {

// Long enough that the driest month, July with under two wet days a year,
// is not left to chance: over 40 years its rain varies by a fifth from one
// run to the next.
constexpr int kYears = 400;

std::vector<std::string> CsvLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The record with every July day of at least 1 mm set to 6.9 mm, the mean
// of those days: same wet days and nearly the same rain, no deviation.
std::vector<std::string> FlatJuly(std::vector<std::string> csv) {
  for (size_t i = 1; i < csv.size(); ++i) {
    const size_t comma = csv[i].find(',');
    const size_t next = csv[i].find(',', comma + 1);
    if (csv[i].compare(5, 2, "07") != 0) continue;
    if (std::stod(csv[i].substr(comma + 1, next - comma - 1)) < 1.0) continue;
    csv[i].replace(comma + 1, next - comma - 1, "6.9");
  }
  return csv;
}

struct Station {
  const char* name;
  std::vector<std::string> csv;
  MonthlyClimate observed, simulated;
};

class SeattleClimate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stations_ = new std::vector<Station>;
    const std::vector<std::string> csv =
        CsvLines(std::string(VORK_SOURCE_DIR) + "/examples/data/seattle-weather-2012-2015.csv");
    stations_->push_back({"Seattle", csv, {}, {}});
    stations_->push_back({"Seattle, flat July", FlatJuly(csv), {}, {}});
    for (Station& s : *stations_) {
      s.observed = CsvClimate(s.csv);
      s.simulated = RunPipeline(s.csv, kYears).simulated;
    }
  }
  static void TearDownTestSuite() {
    delete stations_;
    stations_ = nullptr;
  }

  static std::vector<Station>* stations_;
};

std::vector<Station>* SeattleClimate::stations_ = nullptr;

TEST_F(SeattleClimate, TemperaturesWithinHalfADegree) {
  const Station& s = stations_->front();
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(s.observed.tmax[m], s.simulated.tmax[m], 0.5) << kMonthLabels[m] << " Tmax";
    EXPECT_NEAR(s.observed.tmin[m], s.simulated.tmin[m], 0.5) << kMonthLabels[m] << " Tmin";
  }
}

// The program makes every generated amount under 1 mm a dry day and blends
// each day's parameters with the neighbouring month; the statistics
// vork-stats writes must make up for both.
TEST_F(SeattleClimate, PrecipitationWithinTenPercent) {
  for (const Station& s : *stations_) {
    for (int m = 1; m <= 12; ++m) {
      EXPECT_NEAR(s.observed.prcp[m], s.simulated.prcp[m], 0.1 * s.observed.prcp[m])
          << s.name << ", " << kMonthLabels[m] << " precipitation, mm";
    }
  }
}

TEST_F(SeattleClimate, WetDaysWithinTenPercent) {
  for (const Station& s : *stations_) {
    for (int m = 1; m <= 12; ++m) {
      EXPECT_NEAR(s.observed.wet[m], s.simulated.wet[m], 0.1 * s.observed.wet[m])
          << s.name << ", " << kMonthLabels[m] << " wet days";
    }
  }
}

}  // namespace
}  // namespace vork::testing_support
