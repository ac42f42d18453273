// vork-plot --multisite: the check of a multi-site fit drawn from its CSV.
#include <gtest/gtest.h>

#include <string>

#include "stats/tool_runner.h"

namespace vork::testing_support {
namespace {

// The script is run from the source tree and quoted for the shell where it is used, so a source
// path with spaces still works.
const std::string kPlot = VORK_SOURCE_DIR "/tools/plot/vork-plot";

// One scratch directory serves three steps: a good table is drawn and its listing kept, the same
// table in a spreadsheet's form must give that listing again, and then each broken table must be
// refused.
TEST(VorkPlotMultisite, DrawsEveryPairAndMonthOfTheCheck) {
  TempDir dir;
  // Month 2 has a joint_wet row only, so that series has two values and the others one. The
  // radiation row has no numbers: it leaves its series empty but does not stop the drawing, since
  // other rows have values.
  dir.PutText("CHECK.csv",
              "month,station_a,station_b,statistic,observed,simulated,difference\n"
              "1,A,B,joint_wet,0.2500,0.2400,-0.0100\n"
              "2,A,B,joint_wet,0.3000,0.3100,0.0100\n"
              "1,A,B,amount,0.4000,0.4500,0.0500\n"
              "1,A,B,tmax,0.9000,0.8800,-0.0200\n"
              "1,A,B,tmin,0.8000,0.8100,0.0100\n"
              "1,A,B,radiation,,,\n");
  std::string err;
  ASSERT_EQ(dir.Run("'" + kPlot + "' --multisite CHECK.csv --list-series > series.txt", &err), 0)
      << err;
  EXPECT_TRUE(dir.Exists("multisite-check.png"));
  const std::string series = dir.Text("series.txt");
  // The cells are figure, panel, label, simulated values and observed values, so simulated comes
  // first although the CSV has observed first. Values lose trailing zeros: 0.3000 is listed as
  // 0.3.
  for (const char* line :
       {"multisite-check\tdays wet at both (band +-0.02)\tpairs by month\t0.24 0.31\t0.25 0.3\n",
        "multisite-check\twet-day amounts (band +-0.05)\tpairs by month\t0.45\t0.4\n",
        "multisite-check\tTmax anomalies (band +-0.05)\tpairs by month\t0.88\t0.9\n",
        "multisite-check\tradiation anomalies (band +-0.05)\tpairs by month\t\t\n"}) {
    EXPECT_NE(series.find(line), std::string::npos) << line << series;
  }
  // The same check saved by a spreadsheet: a byte-order mark and CR LF.
  std::string saved = "\xEF\xBB\xBF";
  for (const char c : dir.Text("CHECK.csv")) {
    saved += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  dir.PutText("SAVED.csv", saved);
  ASSERT_EQ(
      dir.Run("'" + kPlot + "' --multisite SAVED.csv -o saved --list-series > saved.txt", &err), 0)
      << err;
  // Comparing the whole listing shows that neither the mark before "month" nor the CR after the
  // last cell reached a name or a number.
  EXPECT_EQ(dir.Text("saved.txt"), series);
  const struct {
    std::string text, message;
  } kBad[] = {
      {"month,variable,station_a,station_b,latent\n1,tmax,A,B,0.5\n",
       "BAD.csv: line 1: not a check of vork-stats --multisite"},
      // Nothing to draw: refused, not five empty panels.
      {"month,station_a,station_b,statistic,observed,simulated,difference\n",
       "BAD.csv: no row with an observed and a simulated value: nothing to draw"},
      {"month,station_a,station_b,statistic,observed,simulated,difference\n1,A,B,tmax,,,\n",
       "BAD.csv: no row with an observed and a simulated value: nothing to draw"},
      // Hand-edited values no check holds: not drawn as points off the panel.
      {"month,station_a,station_b,statistic,observed,simulated,difference\n1,A,B,tmax,0.5,1_0,\n",
       "BAD.csv: line 2: simulated \"1_0\" is not a number"},
      {"month,station_a,station_b,statistic,observed,simulated,difference\n1,A,B,tmax,-1.5,0.5,\n",
       "BAD.csv: line 2: observed \"-1.5\" is not a share or correlation (-1 to 1)"},
  };
  // The name BAD.csv is used again for each table, and the messages name it. No case may make the
  // picture, so a leftover in out/ would fail the later cases too.
  for (const auto& bad : kBad) {
    dir.PutText("BAD.csv", bad.text);
    EXPECT_EQ(dir.Run("'" + kPlot + "' --multisite BAD.csv -o out", &err), 1) << bad.text;
    EXPECT_NE(err.find(bad.message), std::string::npos) << err;
    EXPECT_FALSE(dir.Exists("out/multisite-check.png")) << bad.text;
  }
}

}  // namespace
}  // namespace vork::testing_support
