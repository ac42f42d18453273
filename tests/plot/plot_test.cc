// vork-plot through its command line on the bundled example's report and
// daily file: every figure is drawn, is a real picture, and draws the
// report's own numbers; bad input is named and leaves no picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/layout.h"
#include "export/export_runner.h"
#include "common/daily_record.h"

namespace vork::plot_testing {
namespace {

using testing_support::DlyFields;
using testing_support::ExportDir;
using testing_support::ExampleRunDir;
using testing_support::SplitLines;

// The copy beside the built programs, which finds its reader there.
std::string PlotPath() {
  return (std::filesystem::path(VORK_BINARY).parent_path() / "vork-plot").string();
}
// Read twice by the first test: by the tool through --observed, and by the test itself to work out
// the monthly means.
std::string ObservedCsv() {
  return VORK_SOURCE_DIR "/examples/data/seattle-weather-2012-2015.csv";
}

// Splits at white space, so an empty cell gives an empty vector. std::stod also reads "nan", which
// is how a month without data comes through, and throws on text that is no number.
std::vector<double> Numbers(const std::string& s) {
  std::vector<double> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(std::stod(w));
  return out;
}

// Rows of the report's monthly table whose heading follows the line that
// starts with `title`: label -> twelve monthly values.
std::map<std::string, std::vector<double>> ReportTable(const std::vector<std::string>& lines,
                                                       const std::string& title) {
  std::map<std::string, std::vector<double>> rows;
  // Both searches move the same index on: first to the title, then to the next heading with JAN in
  // its eleventh to thirteenth characters. If either is not found, the index ends past the last
  // line and the map comes back empty.
  size_t i = 0;
  while (i < lines.size() && lines[i].find(title) == std::string::npos) ++i;
  while (i < lines.size() && (lines[i].size() < 13 || lines[i].substr(10, 3) != "JAN")) ++i;
  // Steps over the heading, then takes lines until one is shorter than 128 characters. That length
  // covers all twelve fields, as December's ends at character 113, so the substr calls below stay
  // inside the line.
  for (++i; i < lines.size() && lines[i].size() >= 128; ++i) {
    std::string label = lines[i].substr(1, 4);
    // Labels are right-aligned in four characters: " TMX" becomes "TMX", while "SDMX" stays as it
    // is.
    label.erase(0, label.find_first_not_of(' '));
    std::vector<double> v;
    // The fields are nine characters wide after a margin of five: January starts at index 5,
    // December at 5 + 9 * 11 = 104.
    for (int k = 0; k < 12; ++k) v.push_back(std::stod(lines[i].substr(5 + 9 * k, 9)));
    rows[label] = v;
  }
  return rows;
}

// figure + "/" + label -> values, from --list-series.
std::map<std::string, std::vector<double>> Series(const std::string& listing) {
  std::map<std::string, std::vector<double>> out;
  for (const std::string& line : SplitLines(listing)) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    // getline yields no cell after a final tab, so a line whose last cell is empty has four cells,
    // not five, and gets no " x" entry below.
    for (std::string c; std::getline(in, c, '\t');) cells.push_back(c);
    // The panel title in the second cell is not part of the key. Two lines with the same figure
    // and label would share an entry, and the later one would win.
    if (cells.size() >= 4) out[cells[0] + "/" + cells[2]] = Numbers(cells[3]);
    if (cells.size() == 5) out[cells[0] + "/" + cells[2] + " x"] = Numbers(cells[4]);
  }
  return out;
}

// One run draws all four figures. The pictures are checked by a small Python script, and the
// listed series against values the test reads for itself from the report, the observed CSV and the
// daily file.
TEST(VorkPlot, EveryFigureOfTheExampleDrawsTheReportsValues) {
  ExportDir dir;
  for (const char* f : {"SEATTLE.OUT", "SEATTLE.DLY"}) dir.CopyExample(f);
  std::filesystem::create_directory(dir.File("img"));
  std::string err;
  ASSERT_EQ(0, dir.Run("'" + PlotPath() + "' SEATTLE.OUT --observed '" + ObservedCsv() +
                           "' --dly SEATTLE.DLY -o img --list-series",
                       &err))
      << err;
  // Parsed before anything else runs, because the next command's output goes to the same
  // stdout.txt.
  const auto series = Series(dir.Text("stdout.txt"));

  // Pictures: all there, of a real size, not blank.
  dir.PutText("look.py", R"PY(
import sys, numpy, matplotlib.image as im
for path in sys.argv[1:]:
    a = im.imread(path)[..., :3]
    ink = float((a.min(axis=2) < 0.8).mean())
    colours = len(numpy.unique((a * 255).astype(int).reshape(-1, 3), axis=0))
    print(path, a.shape[1], a.shape[0], '%.4f' % ink, colours)
)PY");
  // look.py prints its lines in the order of its arguments, so looks[i] below belongs to
  // figures[i].
  const char* figures[] = {"img/SEATTLE-monthly.png", "img/SEATTLE-wet-days-qq.png",
                           "img/SEATTLE-daily-2001.png", "img/SEATTLE-wind-rose.png"};
  std::string paths;
  for (const char* f : figures) paths += std::string(" ") + f;
  // The script needs numpy and matplotlib in the system's Python; without them this assertion
  // stops the test with Python's own error.
  ASSERT_EQ(0, dir.Run("/usr/bin/python3 look.py" + paths, &err)) << err;
  const std::vector<std::string> looks = SplitLines(dir.Text("stdout.txt"));
  ASSERT_EQ(4u, looks.size());
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_GT(std::filesystem::file_size(dir.File(figures[i])), 20000u) << figures[i];
    std::istringstream in(looks[i]);
    std::string path;
    int width = 0, height = 0, colours = 0;
    double ink = 0;
    in >> path >> width >> height >> ink >> colours;
    EXPECT_GE(width, 500) << looks[i];
    EXPECT_GE(height, 500) << looks[i];
    // Ink is the share of pixels with at least one colour channel below 0.8. White paper has 1.0
    // in all three, so a blank picture scores 0.
    EXPECT_GT(ink, 0.02) << "nearly blank: " << looks[i];
    EXPECT_GT(colours, 20) << looks[i];
  }

  // Monthly figure: the input table and the summary table as the report has them.
  const std::vector<std::string> report = dir.Lines("SEATTLE.OUT");
  auto input = ReportTable(report, "-----AVE MO VALUES");
  auto summary = ReportTable(report, "SUMMARY TABLE");
  // operator[] adds an empty row for a label that is not there. The size checks turn a table that
  // was not found into a clear failure before the comparisons.
  ASSERT_EQ(12u, input["TMX"].size());
  ASSERT_EQ(12u, summary["TMX"].size());
  const std::pair<const char*, const char*> rows[] = {
      {"Tmax", "TMX"}, {"Tmin", "TMN"},          {"SD Tmax", "SDMX"}, {"SD Tmin", "SDMN"},
      {"precipitation", "PRCP"}, {"wet days", "DAYP"}, {"radiation", "RAD"}, {"wind", "WSPD"}};
  // The comparison is exact, so a listed value must parse to the same double as the report's text.
  // A missing series throws from at(), while a missing report row shows up as an empty vector.
  for (const auto& [label, row] : rows) {
    EXPECT_EQ(input[row], series.at(std::string("monthly/") + label + " statistics file")) << label;
    EXPECT_EQ(summary[row], series.at(std::string("monthly/") + label + " simulated")) << label;
  }
  // Humidity stands outside the loop because only its statistics file series is compared with the
  // report here, under the row label TDP.
  EXPECT_EQ(input["TDP"], series.at("monthly/humidity statistics file"));

  // Observed: monthly means of the daily records.
  double sum[12] = {}, n[12] = {};
  const std::vector<std::string> csv = SplitLines(testing_support::ReadFile(ObservedCsv()));
  for (size_t i = 1; i < csv.size(); ++i) {
    // The dates are written year-month-day, so the month is the two characters from index 5:
    // "2012-03-09" gives 3.
    const int m = std::stoi(csv[i].substr(5, 2));
    std::istringstream in(csv[i]);
    std::string date, prcp, tmax;
    // The cells are taken by position: date, precipitation, maximum temperature. The first two are
    // read only to reach the third.
    std::getline(in, date, ',');
    std::getline(in, prcp, ',');
    std::getline(in, tmax, ',');
    sum[m - 1] += static_cast<float>(std::stod(tmax));  // as vork-stats holds it
    n[m - 1] += 1;
  }
  const std::vector<double> observed = series.at("monthly/Tmax observed");
  ASSERT_EQ(12u, observed.size());
  // A sum of floats and the printed mean need not agree to the last digit, hence a tolerance here
  // and not in the report's comparisons.
  for (int m = 0; m < 12; ++m) EXPECT_NEAR(sum[m] / n[m], observed[m], 1e-6) << m + 1;

  // Daily traces of 2001 and the wind rose: the daily file's values.
  const std::vector<std::string> dly = dir.Lines("SEATTLE.DLY");
  std::vector<double> tmax, prcp;
  // 2001 has 365 days, so the file's first 365 records must be that whole year. Field 1 is the
  // maximum temperature and field 3 the precipitation.
  for (size_t i = 0; i < 365; ++i) {
    tmax.push_back(std::stod(DlyFields(dly[i])[1]));
    prcp.push_back(std::stod(DlyFields(dly[i])[3]));
  }
  EXPECT_EQ(tmax, series.at("daily-2001/Tmax"));
  EXPECT_EQ(prcp, series.at("daily-2001/precipitation"));
  const std::vector<double> rose = series.at("wind-rose/days the wind came from the sector (%)");
  ASSERT_EQ(16u, rose.size());
  double total = 0;
  for (double f : rose) total += f;
  // There are sixteen sectors of 22.5 degrees. A sum of 100 shows that each day was counted in one
  // sector, with none lost at the turn from 360 degrees to 0.
  EXPECT_NEAR(100.0, total, 1e-9);
  const std::vector<double> qq = series.at("wet-days-qq/wet-day amount quantiles");
  EXPECT_TRUE(std::is_sorted(qq.begin(), qq.end()));
  EXPECT_GE(qq.front(), 1.0) << "wet days only";
}

// The series of a small fixture, computed by hand: sample standard
// deviations, wet days at the threshold itself (1 mm counts), monthly
// precipitation with the month's own length (February 2001: 28 days), each
// humidity in its month, quantiles from the smallest to the largest wet day,
// wind sectors centred on their directions (11.25 degrees either side).
TEST(VorkPlot, SeriesOfASmallFixtureByHand) {
  ExportDir dir;
  dir.CopyExample("SEATTLE.OUT");
  // January's Tmax of 10, 12 and 14 has mean 12 and sample deviation sqrt((4 + 0 + 4) / 2) = 2;
  // dividing by 3 would give 1.63. The 0.99 mm day lies just under the wet-day threshold, the 1.0
  // mm day on it.
  dir.PutText("obs.csv",
              "date,prcp,tmax,tmin,rh\n"
              "2001-01-01,1.0,10,0,0.9\n2001-01-02,0.99,12,2,0.9\n2001-01-03,3.0,14,4,0.9\n"
              "2001-02-01,2.0,1,-1,0.5\n2001-02-28,0,3,1,0.7\n");
  // Writing through the shared record layout keeps the columns of TINY.DLY those of a real daily
  // file, with no spacing done by hand.
  static const Layout daily(daily::kRecordLayout);
  const float prcp[5] = {0.0f, 1.0f, 5.0f, 2.5f, 0.5f};
  // In degrees: 0.19 is 10.9 and 0.20 is 11.5, on either side of the 11.25 boundary. 6.20 is
  // 355.2, north again from the other side, and 3.14 is 179.9.
  const float dir_rad[5] = {0.0f, 0.19f, 0.20f, 6.20f, 3.14f};
  std::string dly;
  for (int d = 0; d < 5; ++d) {
    // Of the nine values, the checks below use index 1 (Tmax, 10 to 14 over the five days), index
    // 3 (rain) and index 6 (wind direction in radians).
    float v[9] = {5.0f, 10.0f + d, 1.0f, prcp[d], 0.5f, 2.0f, dir_rad[d], 0.0f, 0.0f};
    daily.Write({2001, 1, d + 1, Out(v, 9)}, &dly);
  }
  dir.PutText("TINY.DLY", dly);
  std::string err;
  ASSERT_EQ(0, dir.Run("'" + PlotPath() + "' SEATTLE.OUT --observed obs.csv --dly TINY.DLY -o new/img "
                       "--list-series",
                       &err))
      << err;
  EXPECT_TRUE(dir.Exists("new/img/SEATTLE-monthly.png")) << "-o made the directory";
  const auto series = Series(dir.Text("stdout.txt"));
  // Takes months from 1 to 12 as the calendar does, while the series are indexed from 0.
  auto month = [&](const std::string& label, int m) { return series.at("monthly/" + label)[m - 1]; };
  EXPECT_DOUBLE_EQ(12.0, month("Tmax observed", 1));
  EXPECT_DOUBLE_EQ(2.0, month("SD Tmax observed", 1));
  EXPECT_NEAR(std::sqrt(2.0), month("SD Tmax observed", 2), 1e-6);
  // Two of January's three recorded days reach 1 mm, and the share is scaled to the month: 2 / 3 *
  // 31 = 20.67 days.
  EXPECT_NEAR(2.0 / 3.0 * 31, month("wet days observed", 1), 1e-6);
  // The daily mean counts all recorded days, the 0.99 mm one too: 4.99 / 3 * 31 = 51.56 mm.
  EXPECT_NEAR((1.0 + 0.99 + 3.0) / 3 * 31, month("precipitation observed", 1), 1e-5);
  // February has two recorded days, 2.0 and 0 mm, so the daily mean is 1.0 and the month's total
  // 28 mm.
  EXPECT_NEAR(1.0 * 28, month("precipitation observed", 2), 1e-6);
  EXPECT_NEAR(0.9, month("humidity observed", 1), 1e-6);
  EXPECT_NEAR(0.6, month("humidity observed", 2), 1e-6);
  // A month without a record is listed as not a number, so it cannot be taken for a humidity of 0.
  EXPECT_TRUE(std::isnan(month("humidity observed", 3)));
  // Wet days: observed 1, 3, 2; simulated 1, 5, 2.5 (0.5 is dry).
  EXPECT_EQ((std::vector<double>{1.0, 2.5, 5.0}), series.at("wet-days-qq/wet-day amount quantiles"));
  // The observed amounts are the x values, sorted and paired with the simulated ones: the largest
  // of each, 3 and 5, make the last point.
  EXPECT_EQ((std::vector<double>{1.0, 2.0, 3.0}), series.at("wet-days-qq/wet-day amount quantiles x"));
  // 0, 0.19 and 6.20 rad are north (sector 1), 0.20 the next, 3.14 south.
  std::vector<double> rose(16, 0.0);
  // Three of the five days are 60 percent and one day is 20. South is 180 / 22.5 = 8, so index 8
  // when north is index 0.
  rose[0] = 60.0;
  rose[1] = 20.0;
  rose[8] = 20.0;
  EXPECT_EQ(rose, series.at("wind-rose/days the wind came from the sector (%)"));
  EXPECT_EQ((std::vector<double>{10, 11, 12, 13, 14}), series.at("daily-2001/Tmax"));

  // What vork-stats reads, vork-plot reads: a title line, semicolons, a
  // decimal comma, degrees Fahrenheit named in the header.
  dir.PutText("obs2.csv",
              "Station TINY, daily\n"
              "date;prcp;tmax (degF);tmin (degF);rh\n"
              "2001-01-01;1,0;50;32;0,9\n2001-01-02;0,99;53,6;35,6;0,9\n2001-01-03;3,0;57,2;39,2;0,9\n"
              "2001-02-01;2,0;33,8;30,2;0,5\n2001-02-28;0;37,4;33,8;0,7\n");
  // obs2.csv holds the same five days: 50, 53.6 and 57.2 degrees Fahrenheit are 10, 12 and 14
  // Celsius, and 33.8 and 37.4 are 1 and 3. The series must therefore agree with those of obs.csv.
  ASSERT_EQ(0, dir.Run("'" + PlotPath() + "' SEATTLE.OUT --observed obs2.csv --dly TINY.DLY -o img2 --list-series",
                       &err))
      << err;
  const auto again = Series(dir.Text("stdout.txt"));
  for (const char* label : {"Tmax observed", "SD Tmax observed", "wet days observed", "humidity observed"}) {
    // Only January and February have data. The other months are not a number, which EXPECT_NEAR
    // does not accept even against itself.
    for (int m = 0; m < 2; ++m) {
      EXPECT_NEAR(series.at(std::string("monthly/") + label)[m], again.at(std::string("monthly/") + label)[m],
                  1e-4)
          << label << " " << m + 1;
    }
  }
}

// The whole files are compared, so a creation date or a random identifier in the SVG would fail
// the test.
TEST(VorkPlot, SvgIsTheSameForTheSameInput) {
  ExportDir dir;
  dir.CopyExample("DRYPLAIN.OUT");
  std::string err;
  // The first picture is renamed before the second run, which writes the same file name and would
  // otherwise replace it. The && chain makes a failure of any step the command's status.
  ASSERT_EQ(0, dir.Run("'" + PlotPath() + "' DRYPLAIN.OUT --format svg && mv DRYPLAIN-monthly.svg a.svg && '" +
                           PlotPath() + "' DRYPLAIN.OUT --format svg",
                       &err))
      << err;
  const std::string svg = dir.Text("DRYPLAIN-monthly.svg");
  EXPECT_NE(std::string::npos, svg.find("<svg"));
  EXPECT_GT(svg.size(), 50000u);
  EXPECT_EQ(dir.Text("a.svg"), svg);
  // Without --dly and --observed the monthly figure is the one picture made, and it goes to the
  // working directory when there is no -o.
  EXPECT_EQ((std::vector<std::string>{"DRYPLAIN-monthly.svg", "DRYPLAIN.OUT", "a.svg"}), dir.Names());
}

// vork writes a station's title as its bytes: a UTF-8 name in the report
// is drawn, not refused.
TEST(VorkPlot, AReportWithANameBeyondAsciiIsDrawn) {
  ExportDir dir;
  std::string report = testing_support::ReadFile(ExampleRunDir() + "/DRYPLAIN.OUT");
  // The two-byte letter takes the place of "AI", so the name stays 8 bytes long and the report's
  // columns do not move. A replaced name no longer matches, so searching again from the same place
  // finds the next one.
  for (size_t at = report.find("DRYPLAIN"); at != std::string::npos; at = report.find("DRYPLAIN", at)) {
    report.replace(at, 8, "DRYPL\xC3\x84N");  // as many bytes
  }
  dir.PutText("DRYPLAIN.OUT", report);
  std::string err;
  ASSERT_EQ(0, dir.Run("'" + PlotPath() + "' DRYPLAIN.OUT --format svg", &err)) << err;
  EXPECT_GT(dir.Text("DRYPLAIN-monthly.svg").size(), 50000u);
}

// The table of cases covers input that is refused. The blocks after it cover a picture that cannot
// be put in place, a run of 0 years, a stop signal and the command line's own errors, each in a
// fresh directory where files matter.
TEST(VorkPlot, BadInputIsNamedAndDrawsNothing) {
  const std::vector<std::string> dly = SplitLines(testing_support::ReadFile(ExampleRunDir() + "/SEATTLE.DLY"));
  std::vector<std::string> bad(dly.begin(), dly.end());
  bad[49].replace(22, 5, " 1x.5");
  struct Case {
    const char* what;
    const char* args;
    const char* message;
  };
  // Each message is the start of what is expected on standard error; any further words on the line
  // are left open.
  const Case cases[] = {
      {"not a report", "SEATTLE.DLY", "vork-plot: SEATTLE.DLY: not a vork report"},
      {"letters in the daily file", "SEATTLE.OUT --dly BAD.DLY",
       "vork-plot: BAD.DLY: line 50, columns 22-27: \"  1x.5\" is not a number"},
      {"a truncated daily record", "SEATTLE.OUT --dly CUT.DLY",
       "vork-plot: CUT.DLY: line 3: a record of 30 columns"},
      {"observed without temperatures", "SEATTLE.OUT --observed NOTEMP.csv --dly SEATTLE.DLY",
       "vork-plot: NOTEMP.csv: the header line (line 1) names no column for maximum temperature"},
      {"a missing report", "NONE.OUT", "vork-plot: NONE.OUT: cannot be read"},
  };
  for (const Case& c : cases) {
    ExportDir dir;
    for (const char* f : {"SEATTLE.OUT", "SEATTLE.DLY"}) dir.CopyExample(f);
    dir.Put("BAD.DLY", bad);
    dir.Put("CUT.DLY", {dly[0], dly[1], dly[2].substr(0, 30)});
    dir.PutText("NOTEMP.csv", "date,precipitation\n2012-01-01,0.0\n");
    // The directory is made beforehand so that the check below can look into it whether or not the
    // tool got as far as creating one.
    std::filesystem::create_directory(dir.File("img"));
    std::string err;
    EXPECT_EQ(1, dir.Run("'" + PlotPath() + "' -o img " + c.args, &err)) << c.what;
    EXPECT_EQ(std::string(c.message), err.substr(0, std::string(c.message).size())) << c.what << "\n" << err;
    // One newline means one message: a Python traceback would have several.
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("img"))) << c.what;
  }
  {
    // A directory in the last picture's place: named, and the earlier
    // pictures of that name are left as they were.
    ExportDir dir;
    for (const char* f : {"SEATTLE.OUT", "SEATTLE.DLY"}) dir.CopyExample(f);
    std::filesystem::create_directories(dir.File("img/SEATTLE-wind-rose.png"));
    // The monthly picture stands for an older result. It survives only if no picture is put in
    // place before all of them can be; replacing them one by one would lose it before the wind
    // rose fails.
    dir.PutText("img/SEATTLE-monthly.png", "earlier");
    std::string err;
    EXPECT_EQ(1, dir.Run("'" + PlotPath() + "' -o img --dly SEATTLE.DLY SEATTLE.OUT", &err));
    EXPECT_EQ("vork-plot: img/SEATTLE-wind-rose.png: cannot be written: Is a directory\n", err);
    EXPECT_EQ("earlier", dir.Text("img/SEATTLE-monthly.png"));
    // The two entries are the directory and the earlier picture, so no temporary file is left
    // either.
    EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(dir.File("img")),
                               std::filesystem::directory_iterator()));
  }
  {
    // A run of 0 years: its summary's zeros are no simulated climate.
    ExportDir dir;
    for (const auto& e : std::filesystem::directory_iterator(VORK_SOURCE_DIR "/examples/run")) {
      std::filesystem::copy_file(e.path(), dir.File(e.path().filename().string()));
    }
    std::vector<std::string> site = dir.Lines("SEATTLE.SIT");
    // The number of years fills the first four characters of the site file's fourth line.
    // Replacing all four keeps the columns after it where they are.
    site[3].replace(0, 4, "   0");
    dir.Put("SEATTLE.SIT", site);
    std::string err;
    // vork has to run here, because the refusal below depends on the report it writes for 0 years.
    // Its input comes from /dev/null, so it cannot wait for an answer from the terminal.
    ASSERT_EQ(0, dir.Run("'" VORK_BINARY "' </dev/null", &err)) << err;
    EXPECT_EQ(1, dir.Run("'" + PlotPath() + "' -o img SEATTLE.OUT", &err));
    EXPECT_EQ("vork-plot: SEATTLE.OUT: the run simulated no year: there is no simulated climate to "
              "draw\n", err);
    EXPECT_FALSE(dir.Exists("img"));
  }
  {
    // Stopped while its pictures are written: one line, no temporary file.
    ExportDir dir;
    for (const char* f : {"SEATTLE.OUT", "SEATTLE.DLY"}) dir.CopyExample(f);
    std::string err;
    // The shell starts the tool in the background and waits until a temporary file shows that it
    // is writing, for at most 6000 steps of 0.01 s, about a minute. Only then does it send the
    // signal. The last command is an echo, so Run gives 0 and the tool's own status is in
    // status.txt.
    EXPECT_EQ(0, dir.Run("( '" + PlotPath() + "' -o img --dly SEATTLE.DLY SEATTLE.OUT 2>plot.txt & "
                         "p=$!; i=0; until ls img 2>/dev/null | grep -q tmp-vork-plot || "
                         "[ $i -ge 6000 ]; do sleep 0.01; i=$((i+1)); done; kill -TERM $p; "
                         "wait $p; echo $? >status.txt )", &err)) << err;
    // A shell reports death by a signal as 128 plus its number; SIGTERM is 15, hence 143.
    EXPECT_EQ("143\n", dir.Text("status.txt"));
    EXPECT_EQ("vork-plot: interrupted by SIGTERM\n", dir.Text("plot.txt"));
    for (const auto& e : std::filesystem::directory_iterator(dir.File("img"))) {
      EXPECT_EQ(std::string::npos, e.path().string().find("tmp-vork-plot")) << e.path();
    }
  }
  ExportDir dir;
  // Mistakes on the command line give status 2, bad input files status 1. X.OUT does not exist, so
  // the option is refused before the report is opened.
  EXPECT_EQ(2, dir.Run("'" + PlotPath() + "' --format gif X.OUT"));
  std::string err;
  EXPECT_EQ(2, dir.Run("'" + PlotPath() + "' --year 2001 X.OUT", &err));  // no daily traces to draw
  EXPECT_NE(std::string::npos, err.find("--year chooses the year of --dly's daily traces")) << err;
  ASSERT_EQ(0, dir.Run("'" + PlotPath() + "' --help"));
  EXPECT_NE(std::string::npos, dir.Text("stdout.txt").find("--observed"));
}

}  // namespace
}  // namespace vork::plot_testing
