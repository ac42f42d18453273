// vork-multisite as a user runs it: a working directory of two real
// stations (statistics from their records by vork-stats), run alone and as
// a correlated group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stats/multisite_stats.h"
#include "stats/tool_runner.h"

namespace vork::testing_support {
namespace {

std::string Program(const char* name) {
  return (std::filesystem::path(VORK_BINARY).parent_path() / name).string();
}

const char* const kStations[2][4] = {{"DEBILT", "de-bilt", "52.10", "5.18"},
                                     {"BASEL", "basel", "47.53", "7.58"}};

// The working directory: both stations for `years` years from 2001.
void MakeGroup(const TempDir& dir, int years) {
  std::vector<std::string> sites, wpm1, wind, run;
  for (int i = 0; i < 2; ++i) {
    const std::string name = kStations[i][0];
    ASSERT_EQ(dir.Stats(std::string("--calm '") + VORK_SOURCE_DIR + "/examples/data/europe-2000-2009/" +
                        kStations[i][1] + ".csv' " + name + ".WP1 " + name + ".WND"),
              0);
    char control[40], params[80], entry[3][60];
    // The first two seed cycles vork-setup hands out: run alone, the
    // stations draw numbers far apart on the shared stream (with the
    // built-in seeds both would draw the same; neighbouring cycles overlap).
    std::snprintf(control, sizeof control, "%4d%4d%4d%4d%4d%4d%4d%4d", years, 2001, 1, 1, 0, 0,
                  i == 0 ? 9005 : 8836, 0);
    std::snprintf(params, sizeof params, "%8s%8s%8.2f%8.2f%8.2f%8.2f%8.2f%8.2f",
                  kStations[i][2], kStations[i][3], 1.0, 10.0, 10.0, 0.75, 1.3, 0.5);
    dir.Put(name + ".SIT", {name, "GROUP TEST", "", control, params});
    const char* ext[3] = {".SIT", ".WP1", ".WND"};
    for (int k = 0; k < 3; ++k) {
      std::snprintf(entry[k], sizeof entry[k], " %4d %-12s%8s%8s", i + 1, (name + ext[k]).c_str(),
                    kStations[i][2], kStations[i][3]);
    }
    sites.push_back(entry[0]);
    wpm1.push_back(entry[1]);
    wind.push_back(entry[2]);
    run.push_back(name + " " + std::to_string(i + 1) + " " + std::to_string(i + 1) + " " +
                  std::to_string(i + 1));
  }
  run.push_back("END 0 0 0");
  dir.Put("SITES.LST", sites);
  dir.Put("WPM1.LST", wpm1);
  dir.Put("WIND.LST", wind);
  dir.Put("VORKRUN.DAT", run);
  dir.Put("VORKFILE.DAT", {"SITES     SITES.LST", "WPM1      WPM1.LST", "WIND      WIND.LST"});
}

// Latent correlation `rho` for every month and variable.
std::string Latent(double rho) {
  std::string text = "month,variable,station_a,station_b,latent\n";
  for (int m = 1; m <= 12; ++m) {
    for (const char* v : {"occurrence", "amount", "tmax", "tmin", "radiation"}) {
      text += std::to_string(m) + "," + v + ",DEBILT,BASEL," + std::to_string(rho) + "\n";
    }
  }
  return text;
}

stats::DailySeries Series(const TempDir& dir, const std::string& file) {
  stats::DailySeries s;
  std::string err;
  EXPECT_TRUE(stats::SeriesFromDailyFile(dir.Text(file), file, &s, &err)) << err;
  return s;
}

// Per year and month: wet days, precipitation, mean Tmax, mean Tmin.
struct YearlyMonths {
  std::vector<double> v[4][12];
};
YearlyMonths Months(const stats::DailySeries& s) {
  YearlyMonths out;
  double sum[4] = {}, days = 0;
  int month = s.month.empty() ? 0 : s.month[0];
  auto flush = [&] {
    out.v[0][month - 1].push_back(sum[0]);
    out.v[1][month - 1].push_back(sum[1]);
    out.v[2][month - 1].push_back(sum[2] / days);
    out.v[3][month - 1].push_back(sum[3] / days);
    sum[0] = sum[1] = sum[2] = sum[3] = days = 0;
  };
  for (size_t d = 0; d < s.month.size(); ++d) {
    if (s.month[d] != month) {
      flush();
      month = s.month[d];
    }
    sum[0] += s.rain[d] >= 1.0f;
    sum[1] += s.rain[d];
    sum[2] += s.tmax[d];
    sum[3] += s.tmin[d];
    days += 1;
  }
  flush();
  return out;
}

double Mean(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v;
  return s / x.size();
}
double Variance(const std::vector<double>& x) {
  const double m = Mean(x);
  double s = 0;
  for (double v : x) s += (v - m) * (v - m);
  return s / (x.size() - 1);
}

TEST(MultisiteRun, EachStationKeepsItsClimateAndTheGroupMovesTogether) {
  constexpr int kYears = 2000;
  TempDir dir;
  MakeGroup(dir, kYears);
  ASSERT_EQ(dir.Run(std::string("'") + VORK_BINARY + "' >/dev/null"), 0);
  for (int i = 0; i < 2; ++i) {
    const std::string name = kStations[i][0];
    ASSERT_EQ(dir.Run("mv " + name + ".DLY " + name + ".ALONE"), 0);
  }
  dir.PutText("LATENT.csv", Latent(0.9));
  std::string err;
  ASSERT_EQ(dir.Run("'" + Program("vork-multisite") + "' LATENT.csv >/dev/null", &err), 0) << err;

  std::vector<stats::DailySeries> alone, group;
  for (int i = 0; i < 2; ++i) {
    const std::string name = kStations[i][0];
    alone.push_back(Series(dir, name + ".ALONE"));
    group.push_back(Series(dir, name + ".DLY"));
    // The same climate: every month's means within the noise of two
    // independent runs of 2000 years (four standard errors).
    const YearlyMonths a = Months(alone.back()), g = Months(group.back());
    static const char* kVar[4] = {"wet days", "precipitation", "tmax", "tmin"};
    for (int v = 0; v < 4; ++v) {
      for (int m = 0; m < 12; ++m) {
        const double se = std::sqrt((Variance(a.v[v][m]) + Variance(g.v[v][m])) / kYears);
        EXPECT_LT(std::fabs(Mean(a.v[v][m]) - Mean(g.v[v][m])), 4 * se)
            << name << " month " << m + 1 << " " << kVar[v];
      }
    }
  }
  // Together: more days wet at both, and correlated anomalies.
  const stats::GroupStatistics ga = stats::ComputeGroupStatistics(alone);
  const stats::GroupStatistics gg = stats::ComputeGroupStatistics(group);
  for (int m = 1; m <= 12; ++m) {
    const stats::PairSummary sa = stats::SummarisePair(ga, 0, 1, m);
    const stats::PairSummary sg = stats::SummarisePair(gg, 0, 1, m);
    EXPECT_GT(sg.joint_wet, sa.joint_wet + 0.04) << m;
    // Run alone the draws are independent, and so are the anomalies: the
    // climate's change within the month, which both stations share, is not
    // in them.
    EXPECT_NEAR(sa.anomaly[stats::kPairTmax], 0.0, 0.04) << m;
    // Latent 0.9 gives the residuals 0.82; the wet draws under the
    // threshold (wet days' temperatures on days taken as dry) take a little.
    EXPECT_NEAR(sg.anomaly[stats::kPairTmax], 0.78, 0.05) << m;
  }
  // The same seed gives the same days (the day-15 record carries the run
  // date), another seed other days.
  const std::vector<std::string> first = dir.Lines("BASEL.DLY");
  ASSERT_EQ(dir.Run("'" + Program("vork-multisite") + "' LATENT.csv >/dev/null"), 0);
  std::vector<std::string> again = dir.Lines("BASEL.DLY");
  ASSERT_EQ(again.size(), first.size());
  again[14] = first[14];
  EXPECT_TRUE(again == first);
  ASSERT_EQ(dir.Run("'" + Program("vork-multisite") + "' --seed 2 LATENT.csv >/dev/null"), 0);
  again = dir.Lines("BASEL.DLY");
  again[14] = first[14];
  EXPECT_FALSE(again == first);
}

TEST(MultisiteRun, RefusesWhatItCannotRun) {
  TempDir dir;
  MakeGroup(dir, 2);
  const std::string h = "month,variable,station_a,station_b,latent\n";
  dir.PutText("OTHER.csv", h + "1,tmax,DEBILT,ZURICH,0.5\n");
  dir.PutText("GOOD.csv", Latent(0.5));
  std::string three = h;
  for (const char* row : {"1,tmax,DEBILT,BASEL,0.9", "1,tmax,BASEL,X,0.9", "1,tmax,DEBILT,X,0.1"}) {
    three += std::string(row) + "\n";
  }
  dir.PutText("NOTPD.csv", three);
  const struct {
    std::string args, setup;
    int status;
    std::string message;
  } kCases[] = {
      // Rows missing (a file cut short) run as independent, and are named.
      {"CUT.csv", "head -n 30 GOOD.csv > CUT.csv && ", 0,
       "CUT.csv has no row for 31 pair(s) of a month and variable, taken as independent (the "
       "first: month 6, radiation, DEBILT and BASEL)"},
      {"OTHER.csv", "", 1, "station BASEL has no latent correlations in OTHER.csv"},
      {"NOTPD.csv", "", 1, "the tmax correlations of month 1 are not positive definite"},
      {"GOOD.csv", "sed -i '4s/^   2/   3/' BASEL.SIT && ", 1,
       "station BASEL simulates 3 years from 2001, leap years considered, station DEBILT 2 "
       "years from 2001"},
      {"", "", 2, "usage: vork-multisite"},
      {"--seed x GOOD.csv", "", 2, "--seed needs a whole number"},
      {"MISSING.csv", "", 1, "MISSING.csv: cannot be opened (No such file or directory)"},
      {"D", "mkdir -p D && ", 1, "D: cannot be opened (Is a directory)"},
      // The file would be written over by a station's daily file.
      {"DEBILT.DLY", "cp GOOD.csv DEBILT.DLY && ", 1,
       "DEBILT.DLY is an input and the output DEBILT.DLY of station DEBILT"},
  };
  for (const auto& c : kCases) {
    std::string err;
    EXPECT_EQ(dir.Run(c.setup + "'" + Program("vork-multisite") + "' " + c.args + " >/dev/null",
                      &err),
              c.status)
        << c.args;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // A station missing from the file is found before the first station
  // runs: nothing of the group is written.
  ASSERT_EQ(dir.Run("rm -f DEBILT.DLY"), 0);
  std::string err;
  EXPECT_EQ(dir.Run("'" + Program("vork-multisite") + "' OTHER.csv >/dev/null", &err), 1);
  EXPECT_NE(err.find("(line 2 of the run list)"), std::string::npos) << err;
  EXPECT_FALSE(dir.Exists("DEBILT.DLY"));
  EXPECT_FALSE(dir.Exists("DEBILT.DLY.partial"));
  // Nothing of the group's draws is left in the directory.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind(".vork-multisite", 0), std::string::npos);
  }
}

// The same stations and correlations give the same days in whatever order
// the rows of LATENT.csv come, and from another directory, named with blanks
// and beyond ASCII, with LATENT.csv named from elsewhere.
TEST(MultisiteRun, TheSameGroupGivesTheSameDays) {
  TempDir dir;
  MakeGroup(dir, 3);
  dir.PutText("LATENT.csv", Latent(0.7));
  const std::string run = "'" + Program("vork-multisite") + "' ";
  ASSERT_EQ(dir.Run(run + "LATENT.csv >/dev/null"), 0);
  const std::vector<std::string> debilt = dir.Lines("DEBILT.DLY"), basel = dir.Lines("BASEL.DLY");
  const auto same_days = [&](const std::string& where, const std::string& what) {
    for (const auto& [file, first] : {std::pair{"DEBILT.DLY", &debilt}, {"BASEL.DLY", &basel}}) {
      std::vector<std::string> again = dir.Lines(where + file);
      ASSERT_EQ(again.size(), first->size()) << what;
      again[14] = (*first)[14];  // the run date
      EXPECT_TRUE(again == *first) << what << ": " << file;
    }
  };
  for (const char* reorder : {"sed 's/DEBILT,BASEL/BASEL,DEBILT/'", "tac"}) {
    ASSERT_EQ(dir.Run("{ head -n 1 LATENT.csv; tail -n +2 LATENT.csv | " + std::string(reorder) +
                      "; } >ROWS.csv && " + run + "ROWS.csv >/dev/null"),
              0);
    same_days("", reorder);
  }
  const std::string other = "other dir \xC3\xBC/group";
  ASSERT_EQ(dir.Run("mkdir -p '" + other + "' && cp *.SIT *.WP1 *.WND *.LST *.DAT '" + other +
                    "' && cd '" + other + "' && " + run + "\"$OLDPWD/LATENT.csv\" >/dev/null"),
            0);
  same_days(other + "/", "another directory");
}

// The group's files appear together or not at all. A fault the inputs show
// stops the run before any station writes; a failure or a signal after a
// station finished leaves every new file partial, as a failed station of
// vork leaves its own, and the files of the last good run as they were.
TEST(MultisiteRun, WritesTheGroupWholeOrNotAtAll) {
  TempDir dir;
  MakeGroup(dir, 2);
  dir.PutText("LATENT.csv", Latent(0.5));
  ASSERT_EQ(dir.Run("mkdir orig && cp BASEL.SIT BASEL.WP1 BASEL.WND orig/"), 0);
  const std::string run = "'" + Program("vork-multisite") + "' LATENT.csv";
  const std::string kOld = "a good run's file\n";
  const struct {
    std::string setup, message;
    bool partial;  // the group started writing
  } kCases[] = {
      {"sed -i '4s/^   2/   3/' BASEL.SIT",
       "station BASEL simulates 3 years from 2001, leap years considered, station DEBILT 2 years "
       "from 2001, leap years considered (line 2 of the run list)",
       false},
      {"rm BASEL.WND", "file not found, unit 19, file BASEL.WND", false},
      {"sed -i '5,$d' BASEL.WP1", "end-of-file during read, unit 18, file BASEL.WP1 (line 5)",
       false},
      {"sed -i '19s/^....../  xx  /' BASEL.WND",
       "input conversion error, unit 19, file BASEL.WND (line 19, columns 1-6", false},
      // Found only when BASEL's files are opened, after DEBILT's are written.
      {"mkdir BASEL.DLY.partial",
       "open failure, unit 32, file BASEL.DLY.partial (Is a directory)", true},
  };
  for (const auto& c : kCases) {
    ASSERT_EQ(dir.Run("rm -rf *.partial && cp orig/* . && " + run + " >/dev/null"), 0);
    for (const char* f : {"DEBILT.OUT", "DEBILT.DLY", "DEBILT.ERR"}) dir.PutText(f, kOld);
    std::string err;
    EXPECT_EQ(dir.Run(c.setup + " && " + run + " >/dev/null", &err), 1) << c.setup;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    for (const char* f : {"DEBILT.OUT", "DEBILT.DLY", "DEBILT.ERR"}) {
      EXPECT_TRUE(dir.Text(f) == kOld) << c.setup << " " << f << " was written";
      EXPECT_EQ(dir.Exists(std::string(f) + ".partial"), c.partial) << c.setup << " " << f;
    }
  }
  // SIGTERM while BASEL simulates (2000 years), after DEBILT finished.
  ASSERT_EQ(dir.Run("rm -rf *.partial *.OUT *.DLY *.ERR && cp orig/* . && "
                    "sed -i '4s/^   2/2000/' DEBILT.SIT BASEL.SIT"),
            0);
  EXPECT_EQ(dir.Run("{ " + run + " >/dev/null & pid=$!; for i in $(seq 3000); do "
                    "[ -e BASEL.OUT.partial ] && break; sleep 0.01; done; kill -TERM $pid; "
                    "wait $pid; echo $? >status; }"),
            0);
  EXPECT_EQ(dir.Text("status"), "143\n");
  EXPECT_TRUE(dir.Exists("DEBILT.DLY.partial"));
  for (const char* f : {"DEBILT.OUT", "DEBILT.DLY", "DEBILT.ERR", "BASEL.OUT"}) {
    EXPECT_FALSE(dir.Exists(f)) << f;
  }
}

}  // namespace
}  // namespace vork::testing_support
