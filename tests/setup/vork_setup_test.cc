// vork-setup as a user runs it: a station table in, a working directory
// that vork runs out; the seed cycles it hands out and what they guarantee.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/parm.h"
#include "generators/random.h"
#include "setup/seed_choice.h"
#include "setup/seed_cycles.h"
#include "setup/setup_runner.h"

namespace vork {
namespace {

using setup::CycleOrder;
using setup::CycleTable;
using testing_support::Anomalies;
using testing_support::LaggedCorrelation;
using testing_support::SetupDir;

const std::string kStats = std::string(VORK_SOURCE_DIR) + "/examples/run/SEATTLE.WP1";
const std::string kWind = std::string(VORK_SOURCE_DIR) + "/examples/run/SEATTLE.WND";

const CycleTable& Cycles() {
  static const CycleTable table;
  return table;
}

// The nine stream states of the report's seeds block, in variable order.
std::vector<int64_t> ReportedSeeds(const SetupDir& d, const std::string& report) {
  const std::vector<std::string> lines = d.Lines(report);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find("GENERATOR SEEDS AFTER") == std::string::npos) continue;
    std::vector<int64_t> states;
    for (int k = 0; k < 9; ++k) states.push_back(std::stoll(lines[i + 1].substr(5 + 12 * k, 12)));
    return states;
  }
  return {};
}

// The state of stream 10 `position` draws after its seed (the built-in
// seeds lie before it: negative positions).
int32_t StateAt(int32_t position) {
  AINIX();
  int32_t x = IX(10);
  if (position < 0) {
    x = IX(1);
    position += 9 * 131072;
  }
  for (int32_t k = 0; k < position; ++k) x = NextState(x);
  return x;
}

// The positions of CycleTable are those of the program: a run's seeds
// block shows the states there, for the built-in seeds, the smallest and
// the largest value and the first of the farthest-first order.
TEST(SeedCycles, StartsAreTheProgramsStreams) {
  SetupDir d;
  std::string table = "name,latitude,longitude,elevation_m,statistics,wind,seed_cycle,years\n";
  const int32_t values[] = {0, 1, 9999, CycleOrder(Cycles()).Next()};
  for (int32_t c : values) {
    table += "C" + std::to_string(c) + ",47.45,-122.31,131," + kStats + "," + kWind + "," +
             std::to_string(c) + ",1\n";
  }
  d.PutText("t.csv", table);
  std::string out, err;
  ASSERT_EQ(0, d.Setup("t.csv work", &out, &err)) << err;
  ASSERT_EQ(0, d.Vork("work", &err)) << err;
  for (int32_t c : values) {
    SCOPED_TRACE(c);
    const std::vector<int64_t> seeds = ReportedSeeds(d, "work/C" + std::to_string(c) + ".OUT");
    ASSERT_EQ(9u, seeds.size());
    for (int v = 0; v < setup::kDrawingVariables; ++v) {
      EXPECT_EQ(seeds[v], StateAt(Cycles().Of(c).start[v])) << "variable " << v + 1;
    }
  }
}

// The measure of the overlap: the largest cross-correlation of daily
// anomalies (Tmax, Tmin, radiation, humidity, wind speed) between two
// stations, at lags -400..400 days over 100 years.
double LargestCrossCorrelation(const SetupDir& d, const std::string& a, const std::string& b,
                               int* at_lag = nullptr) {
  double largest = 0;
  for (int column : {22, 28, 16, 40, 46}) {
    const std::vector<double> x = Anomalies(d.File(a), column), y = Anomalies(d.File(b), column);
    for (int lag = -400; lag <= 400; ++lag) {
      const double r = std::fabs(LaggedCorrelation(x, y, lag));
      if (r > largest) {
        largest = r;
        if (at_lag != nullptr) *at_lag = lag;
      }
    }
  }
  return largest;
}

// Two stations whose temperature streams start 3 L draws apart repeat each
// other's temperatures L days later; the closest two of the first 200
// values of the order show nothing at any lag up to 400 days.
TEST(SeedCycles, OverlapShowsAtItsLagAndNotBetweenHandedOutValues) {
  const CycleTable& t = Cycles();
  int32_t near_a = 0, near_b = 0;
  for (int32_t c = 1; c < 400 && near_a == 0; ++c) {
    for (int32_t e = c + 1; e < 400; ++e) {
      const int32_t draws = std::abs(t.Of(c).start[1] - t.Of(e).start[1]);
      if (draws >= 150 && draws <= 600 && draws % 3 == 0 && t.Distance(c, e) * 3 == draws) {
        near_a = c, near_b = e;
        break;
      }
    }
  }
  ASSERT_NE(0, near_a);
  CycleOrder order(t);
  std::vector<int32_t> handed;
  for (int k = 0; k < 200; ++k) handed.push_back(order.Next());
  int32_t far_a = handed[0], far_b = handed[1];
  for (size_t i = 0; i < handed.size(); ++i) {
    for (size_t j = i + 1; j < handed.size(); ++j) {
      if (t.Distance(handed[i], handed[j]) < t.Distance(far_a, far_b))
        far_a = handed[i], far_b = handed[j];
    }
  }
  EXPECT_GT(t.Distance(far_a, far_b), 400);

  SetupDir d;
  std::string table = "name,latitude,longitude,elevation_m,statistics,wind,seed_cycle,years\n";
  for (int32_t c : {near_a, near_b, far_a, far_b}) {
    table += "C" + std::to_string(c) + ",47.45,-122.31,131," + kStats + "," + kWind + "," +
             std::to_string(c) + ",100\n";
  }
  d.PutText("t.csv", table);
  std::string err;
  ASSERT_EQ(0, d.Setup("t.csv work", nullptr, &err)) << err;
  ASSERT_EQ(0, d.Vork("work", &err)) << err;
  const auto dly = [](int32_t c) { return "work/C" + std::to_string(c) + ".DLY"; };
  int lag = 0;
  const double near = LargestCrossCorrelation(d, dly(near_a), dly(near_b), &lag);
  EXPECT_GT(near, 0.5);  // 0.93 at 87 days for values 3 and 7
  EXPECT_EQ(std::abs(t.Of(near_a).start[1] - t.Of(near_b).start[1]) / 3, std::abs(lag));
  const double farr = LargestCrossCorrelation(d, dly(far_a), dly(far_b));
  EXPECT_LT(farr, 0.05)  // 0.026 for values 9347 and 8472, 1870 days apart
      << "cycles " << far_a << " and " << far_b;
}

// The order: distinct values, ever closer, the same each time; a value the
// table gives is kept away from.
TEST(SeedCycles, OrderIsFarthestFirstAndAvoidsTakenValues) {
  CycleOrder a(Cycles()), b(Cycles());
  std::set<int32_t> seen;
  int32_t last = 0x7fffffff;
  for (int k = 0; k < 700; ++k) {
    const int32_t c = a.Next();
    ASSERT_EQ(c, b.Next());
    ASSERT_TRUE(seen.insert(c).second);
    ASSERT_LE(a.last_distance(), last);
    last = a.last_distance();
  }
  EXPECT_GT(last, 300);  // 700 stations still repeat one another only after 300 days
  CycleOrder taken(Cycles());
  const int32_t first = CycleOrder(Cycles()).Next();
  taken.Take(first);
  EXPECT_NE(first, taken.Next());
  EXPECT_GT(Cycles().Distance(first, taken.Next()), 400);
}

// Past the 9,999 values a station shares the value of the stations
// farthest from it, and the summary names the pair; a table's own values
// stay, and --same-seeds fills in 0.
TEST(SeedCycles, ChoiceKeepsOwnValuesAndSharesFarApartPastTheLast) {
  std::vector<setup::Station> stations(setup::kMaxSeedCycle + 2);
  for (size_t i = 0; i < stations.size(); ++i) {
    stations[i].name = "S" + std::to_string(i + 1);
    stations[i].latitude = -60.0 + static_cast<double>(i % 120);
    stations[i].longitude = -170.0 + static_cast<double>(i / 120) * 4.0;
    stations[i].years = 10;
  }
  stations[0].seed_cycle = 42;
  const setup::SeedChoice choice = setup::ChooseSeedCycles(stations, false, Cycles());
  EXPECT_EQ(42, choice.cycle[0]);
  // Handed out to no other station of the first 9,999.
  EXPECT_EQ(1, std::count(choice.cycle.begin(), choice.cycle.begin() + setup::kMaxSeedCycle, 42));
  std::set<int32_t> distinct(choice.cycle.begin(), choice.cycle.end());
  EXPECT_EQ(static_cast<size_t>(setup::kMaxSeedCycle), distinct.size());
  // Two stations share: each named once, far from its partner.
  int shared = 0;
  for (const std::string& note : choice.shared) {
    ++shared;
    const size_t km = note.find(" km away");
    ASSERT_NE(std::string::npos, km) << note;
    EXPECT_GT(std::stod(note.substr(note.rfind('(', km) + 1)), 5000.0) << note;
  }
  EXPECT_EQ(2, shared);

  std::vector<setup::Station> few(stations.begin(), stations.begin() + 3);
  const setup::SeedChoice same = setup::ChooseSeedCycles(few, true, Cycles());
  EXPECT_EQ((std::vector<int32_t>{42, 0, 0}), same.cycle);
}

// The command line: --help, and what is refused before anything is read.
TEST(SetupCommandLine, HelpAndWrongArguments) {
  SetupDir d;
  std::string out, err;
  EXPECT_EQ(0, d.Setup("--help", &out, &err));
  EXPECT_EQ(0u, out.find("usage: vork-setup")) << out;
  for (const char* args :
       {"", "t.csv", "--bogus t.csv w", "--years 0 t.csv w", "--years", "--begin 2001-1-1 t.csv w",
        "--jobs x t.csv w", "--units imperial t.csv w", "--units", "a b c"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(2, d.Setup(args, &out, &err));
    EXPECT_NE("", err);
  }
}

}  // namespace
}  // namespace vork
