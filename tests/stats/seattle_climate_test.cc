// The whole chain on the bundled Seattle record: vork-stats turns the
// observed days into statistics, the program simulates them, and the
// simulated months must look like the observed ones. A second station is
// the same record with every wet July day given the July mean: without a
// deviation the program draws every amount from its exponential
// distribution, which vork-stats must calibrate for as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace vork::stats_testing {
namespace {

// Long enough that the driest month, July with under two wet days a year,
// is not left to chance: over 40 years its rain varies by a fifth from one
// run to the next.
constexpr int kYears = 400;
constexpr size_t kDays = 146097;  // 400 Gregorian years

struct Climate {
  double tmax[13] = {}, tmin[13] = {};  // monthly means of the daily values
  double prcp[13] = {};                 // mean monthly precipitation, mm
  double wet[13] = {};                  // mean number of wet days per month
};

const char* const kMonths[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Source() { return VORK_SOURCE_DIR; }
std::string CsvPath() { return Source() + "/examples/data/seattle-weather-2012-2015.csv"; }

std::vector<std::string> CsvLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A wet day is one the program itself would count: at least 1 mm.
Climate Observed(const std::vector<std::string>& csv) {
  Climate c;
  double days[13] = {};
  // Line 1 is the header: date,precipitation,temp_max,temp_min,...
  for (size_t i = 1; i < csv.size(); ++i) {
    std::stringstream fields(csv[i]);
    std::string date, prcp, tmax, tmin;
    std::getline(fields, date, ',');
    std::getline(fields, prcp, ',');
    std::getline(fields, tmax, ',');
    std::getline(fields, tmin, ',');
    const int m = std::stoi(date.substr(5, 2));
    const double p = std::stod(prcp);
    days[m] += 1;
    c.tmax[m] += std::stod(tmax);
    c.tmin[m] += std::stod(tmin);
    c.prcp[m] += p / 4.0;  // 2012-2015
    c.wet[m] += p >= 1.0 ? 0.25 : 0.0;
  }
  for (int m = 1; m <= 12; ++m) {
    c.tmax[m] /= days[m];
    c.tmin[m] /= days[m];
  }
  return c;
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

// Reads the daily file: year, month, day, then radiation, Tmax, Tmin and
// precipitation in six-column fields. The header record of day 15 holds the
// same values one column to the left.
Climate Simulated(const std::vector<std::string>& dly) {
  Climate c;
  double days[13] = {};
  for (const std::string& r : dly) {
    const bool header = r.size() > 69;
    const size_t first = header ? 14 : 15;
    const int m = std::stoi(r.substr(6, 4));
    days[m] += 1;
    c.tmax[m] += std::stod(r.substr(first + 6, 6));
    c.tmin[m] += std::stod(r.substr(first + 12, 6));
    const double p = std::stod(r.substr(first + 18, 6));
    c.prcp[m] += p / kYears;
    c.wet[m] += p > 0.0 ? 1.0 / kYears : 0.0;
  }
  for (int m = 1; m <= 12; ++m) {
    c.tmax[m] /= days[m];
    c.tmin[m] /= days[m];
  }
  return c;
}

struct Station {
  const char* name;
  std::vector<std::string> csv;
  Climate observed, simulated;
};

// vork-stats on the station's record, then the bundled Seattle site run for
// kYears years from 1 January 2001 with those statistics.
void Simulate(Station* s) {
  TempDir dir;
  for (const char* name : {"VORKFILE.DAT", "SITES.LST", "WPM1.LST", "WIND.LST"}) {
    std::filesystem::copy_file(Source() + "/examples/run/" + name, dir.File(name));
  }
  std::filesystem::copy_file(Source() + "/examples/run/SEATTLE.SIT", dir.File("S"));
  std::vector<std::string> site = dir.Lines("S");
  ASSERT_GE(site.size(), 5u);
  char years[8];
  std::snprintf(years, sizeof years, "%4d", kYears);
  site[3].replace(0, 4, years);
  dir.Put("SEATTLE.SIT", site, "\r\n");
  dir.Put("VORKRUN.DAT", {"SEATTLE 1 1 1", "END 0 0 0"}, "\r\n");
  dir.Put("in.csv", s->csv, "\n");
  std::string err;
  ASSERT_EQ(0, dir.Stats("in.csv SEATTLE.WP1 SEATTLE.WND", &err)) << s->name << err;
  ASSERT_EQ(0, dir.Run(std::string("'") + VORK_BINARY + "' >/dev/null", &err)) << s->name << err;
  const std::vector<std::string> dly = dir.Lines("SEATTLE.DLY");
  ASSERT_EQ(kDays, dly.size()) << s->name << ": " << kYears << " years from 1 January 2001";
  s->observed = Observed(s->csv);
  s->simulated = Simulated(dly);
}

class SeattleClimate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stations_ = new std::vector<Station>;
    const std::vector<std::string> csv = CsvLines(CsvPath());
    stations_->push_back({"Seattle", csv, {}, {}});
    stations_->push_back({"Seattle, flat July", FlatJuly(csv), {}, {}});
    for (Station& s : *stations_) Simulate(&s);
  }
  static void TearDownTestSuite() {
    delete stations_;
    stations_ = nullptr;
  }

  static std::vector<Station>* stations_;
};

std::vector<Station>* SeattleClimate::stations_ = nullptr;

TEST_F(SeattleClimate, TemperaturesWithinOneAndAHalfDegrees) {
  const Station& s = stations_->front();
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(s.observed.tmax[m], s.simulated.tmax[m], 1.5) << kMonths[m] << " Tmax";
    EXPECT_NEAR(s.observed.tmin[m], s.simulated.tmin[m], 1.5) << kMonths[m] << " Tmin";
  }
}

// The program makes every generated amount under 1 mm a dry day and blends
// each day's parameters with the neighbouring month; the statistics
// vork-stats writes must make up for both.
TEST_F(SeattleClimate, PrecipitationWithinTwentyPercent) {
  for (const Station& s : *stations_) {
    for (int m = 1; m <= 12; ++m) {
      EXPECT_NEAR(s.observed.prcp[m], s.simulated.prcp[m], 0.2 * s.observed.prcp[m])
          << s.name << ", " << kMonths[m] << " precipitation, mm";
    }
  }
}

TEST_F(SeattleClimate, WetDaysWithinTwentyPercent) {
  for (const Station& s : *stations_) {
    for (int m = 1; m <= 12; ++m) {
      EXPECT_NEAR(s.observed.wet[m], s.simulated.wet[m], 0.2 * s.observed.wet[m])
          << s.name << ", " << kMonths[m] << " wet days";
    }
  }
}

}  // namespace
}  // namespace vork::stats_testing
