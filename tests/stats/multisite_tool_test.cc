// vork-stats --multisite as a user runs it: the fit of two close stations
// from their records, a group run on it, and the check of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace vork::testing_support {
namespace {

std::string Program(const char* name) {
  return (std::filesystem::path(VORK_BINARY).parent_path() / name).string();
}

std::string Record(const char* file) {
  return std::string(VORK_SOURCE_DIR) + "/examples/data/europe-2000-2009/" + file;
}

// De Bilt and Duesseldorf (about 130 km apart), 300 years from 2001.
void MakeGroup(const TempDir& dir) {
  const char* const kStations[2][4] = {{"DEBILT", "de-bilt.csv", "52.10", "5.18"},
                                       {"DUSSEL", "duesseldorf.csv", "51.30", "6.77"}};
  std::vector<std::string> lists[3], run;
  std::string table = "station,records,wpm1\n";
  for (int i = 0; i < 2; ++i) {
    const std::string name = kStations[i][0];
    ASSERT_EQ(dir.Stats("'" + Record(kStations[i][1]) + "' " + name + ".WP1 " + name + ".WND"), 0);
    char control[40], params[80];
    std::snprintf(control, sizeof control, "%4d%4d%4d%4d%4d%4d%4d%4d", 300, 2001, 1, 1, 0, 0, i + 1,
                  0);
    std::snprintf(params, sizeof params, "%8s%8s%8.2f%8.2f%8.2f%8.2f%8.2f%8.2f", kStations[i][2],
                  kStations[i][3], 1.0, 10.0, 10.0, 0.75, 1.3, 0.5);
    dir.Put(name + ".SIT", {name, "", "", control, params});
    const char* ext[3] = {".SIT", ".WP1", ".WND"};
    for (int k = 0; k < 3; ++k) {
      char entry[60];
      std::snprintf(entry, sizeof entry, " %4d %-12s%8s%8s", i + 1, (name + ext[k]).c_str(),
                    kStations[i][2], kStations[i][3]);
      lists[k].push_back(entry);
    }
    run.push_back(name + " " + std::to_string(i + 1) + " " + std::to_string(i + 1) + " " +
                  std::to_string(i + 1));
    table += name + "," + Record(kStations[i][1]) + "," + name + ".WP1\n";
  }
  run.push_back("END 0 0 0");
  dir.Put("SITES.LST", lists[0]);
  dir.Put("WPM1.LST", lists[1]);
  dir.Put("WIND.LST", lists[2]);
  dir.Put("VORKRUN.DAT", run);
  dir.Put("VORKFILE.DAT", {"SITES     SITES.LST", "WPM1      WPM1.LST", "WIND      WIND.LST"});
  dir.PutText("TABLE.csv", table);
}

TEST(MultisiteTool, FitsRunsAndChecksAPairOfRealStations) {
  TempDir dir;
  MakeGroup(dir);
  std::string err;
  ASSERT_EQ(dir.Stats("--multisite --refine . TABLE.csv LATENT.csv", &err), 0) << err;
  EXPECT_NE(err.find("refinement round 2"), std::string::npos) << err;
  const std::vector<std::string> rows = dir.Lines("LATENT.csv");
  ASSERT_EQ(rows.size(), 1u + 12 * 5);
  EXPECT_EQ(rows[0], "month,variable,station_a,station_b,latent");
  EXPECT_EQ(rows[1].rfind("1,occurrence,DEBILT,DUSSEL,0.9", 0), 0u) << rows[1];
  // The refinement ran on a copy: nothing of it here.
  EXPECT_FALSE(dir.Exists("DEBILT.DLY"));

  ASSERT_EQ(dir.Run("'" + Program("vork-multisite") + "' LATENT.csv >/dev/null", &err), 0) << err;
  ASSERT_EQ(dir.Stats("--multisite TABLE.csv --check . CHECK.csv", &err), 0) << err;
  const std::vector<std::string> check = dir.Lines("CHECK.csv");
  ASSERT_EQ(check.size(), 1u + 12 * 5);
  EXPECT_EQ(check[0], "month,station_a,station_b,statistic,observed,simulated,difference");
  // Ten years of records against 300 simulated: within the records' noise.
  for (size_t i = 1; i < check.size(); ++i) {
    char stat[20] = {};
    int month = 0;
    double observed = 0, simulated = 0;
    ASSERT_EQ(std::sscanf(check[i].c_str(), "%d,DEBILT,DUSSEL,%19[a-z_],%lf,%lf", &month, stat,
                          &observed, &simulated),
              4)
        << check[i];
    const double tolerance = std::string(stat) == "joint_wet" ? 0.03 : 0.08;
    EXPECT_NEAR(simulated, observed, tolerance) << check[i];
  }
}

// The example's LATENT.csv is what the guide's fit gives in a copy of the
// example, byte for byte: a change to the fit or to the group run that
// moves it must ship the example fitted again.
TEST(MultisiteTool, TheExamplesLatentFileIsItsFit) {
  TempDir dir;
  const std::string examples = std::string(VORK_SOURCE_DIR) + "/examples";
  std::string err;
  ASSERT_EQ(dir.Run("mkdir data && cp -R '" + examples + "/multisite' multisite && cp -R '" +
                        examples + "/data/europe-2000-2009' data/ && cd multisite && '" +
                        ToolPath() + "' --multisite --refine . TABLE.csv FIT.csv",
                    &err),
            0)
      << err;
  EXPECT_TRUE(dir.Text("multisite/FIT.csv") == dir.Text("multisite/LATENT.csv"))
      << "examples/multisite/LATENT.csv is not the fit of the example: fit it again as the "
         "guide shows";
}

TEST(MultisiteTool, AnInterruptedRefinementLeavesNothingBehind) {
  // Stopped while its copy of the group runs (SIGTERM: a background job
  // of a script ignores SIGINT; SIGHUP: its terminal closed): the copy
  // goes, no fit is written, and the line names the signal taken.
  struct Case {
    const char* signal;
    const char* name;
    const char* status;
  };
  for (const Case& c : {Case{"TERM", "SIGTERM", "143\n"}, Case{"HUP", "SIGHUP", "129\n"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeGroup(dir);
    std::string err;
    ASSERT_EQ(dir.Run("mkdir tmp && (TMPDIR=\"$PWD/tmp\" '" + ToolPath() +
                          "' --multisite --refine . TABLE.csv LATENT.csv 2>refine.txt & p=$!; "
                          "for i in $(seq 400); do [ -n \"$(ls tmp)\" ] && break; sleep 0.05; done; "
                          "kill -" + c.signal + " $p; wait $p; echo $? >status.txt)",
                      &err),
              0)
        << err;
    EXPECT_EQ(dir.Text("status.txt"), c.status);
    EXPECT_NE(dir.Text("refine.txt")
                  .find(std::string("--refine interrupted by ") + c.name + "; nothing written"),
              std::string::npos)
        << dir.Text("refine.txt");
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("tmp")));
    EXPECT_FALSE(dir.Exists("LATENT.csv"));
  }
}

TEST(MultisiteTool, RefusesTablesItCannotUse) {
  TempDir dir;
  const std::string rec = Record("de-bilt.csv");
  const struct {
    std::string table, args;
    int status;
    std::string message;
  } kCases[] = {
      {"name,records\nA,x.csv\n", "T.csv OUT.csv", 1,
       "T.csv: line 1: the header must name station, records and wpm1 columns"},
      {"station,records,wpm1\nA," + rec + ",A.WP1\nA," + rec + ",A.WP1\n", "T.csv OUT.csv", 1,
       "line 3: station A twice"},
      {"station,records,wpm1\nA," + rec + ",A.WP1\n", "T.csv OUT.csv", 1,
       "a group needs at least two stations"},
      {"station,records,wpm1\nA," + rec + ",A.WP1\nB," + rec + ",B.WP1\n", "T.csv T.csv", 2,
       "T.csv is an input"},
      {"station,records,wpm1\nA," + rec + ",A.WP1\nB," + rec + ",B.WP1\n", "T.csv OUT.csv", 1,
       "A: A.WP1: cannot be opened (No such file or directory)"},
      {"station,records,wpm1\nA," + rec + ",D\nB," + rec + ",F.WP1\n", "T.csv OUT.csv", 1,
       "A: D: cannot be opened (Is a directory)"},
      {"", "D OUT.csv", 1, "D: cannot be opened (Is a directory)"},
      {"station,records\nA," + rec + "\nB," + rec + "\n", "T.csv --check . OUT.csv", 1,
       "A.DLY: cannot be opened (No such file or directory); run vork-multisite in ."},
      {"station,records\nD," + rec + "\nB," + rec + "\n", "T.csv --check . OUT.csv", 1,
       "D.DLY: cannot be opened (Is a directory)"},
      {"station,records\nA," + rec + "\nB," + rec + "\n", "T.csv", 2, "usage: vork-stats --multisite"},
      {"station,records,wpm1\nA," + rec + ",A.WP1\nB," + rec + ",B.WP1\n", "--window 4 T.csv OUT.csv", 1,
       "--window needs annual or 1, 3, 5, 7, 9, 11 or 12 months, not 4"},
      // The check's output is one of the run's daily files, which it reads.
      {"station,records\nA," + rec + "\nB," + rec + "\n", "T.csv --check . B.DLY", 2,
       "B.DLY is an input (./B.DLY)"},
      // A fit that cannot take its name fails with the system's reason.
      {"station,records,wpm1\nA," + rec + ",F.WP1\nB," + rec + ",F.WP1\n", "T.csv D", 1,
       "cannot write D (Is a directory)"},
  };
  ASSERT_EQ(dir.Stats("'" + rec + "' F.WP1 F.WND"), 0);
  ASSERT_EQ(dir.Run("mkdir D D.DLY"), 0);
  for (const auto& c : kCases) {
    dir.PutText("T.csv", c.table);
    std::string err;
    EXPECT_EQ(dir.Stats("--multisite " + c.args, &err), c.status) << c.table;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(dir.Exists("OUT.csv")) << c.table;
  }
}

}  // namespace
}  // namespace vork::testing_support
