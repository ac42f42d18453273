// vork-setup's tables: many stations that differ, values read back by vork
// as written, and tables refused with one line before anything is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "setup/setup_runner.h"

namespace vork {
namespace {

using testing_support::Anomalies;
using testing_support::LaggedCorrelation;
using testing_support::SetupDir;

// The three paths also go into tables as cell values and are opened from the scratch directory, so
// they have to hold from any working directory.
const std::string kSeattle =
    std::string(VORK_SOURCE_DIR) + "/examples/data/seattle-weather-2012-2015.csv";
const std::string kStats = std::string(VORK_SOURCE_DIR) + "/examples/run/SEATTLE.WP1";
const std::string kWind = std::string(VORK_SOURCE_DIR) + "/examples/run/SEATTLE.WND";

// Gives a station's daily records as one string to compare. The header record shows the station's
// latitude, so with it two files could differ although all their drawn numbers were the same.
std::string DailyValues(const SetupDir& d, const std::string& file) {
  std::string all;
  for (const std::string& line : d.Lines(file)) {
    if (line.size() < 80) all += line + "\n";  // not the day-15 header record
  }
  return all;
}

// 200 renamed copies of one record: vork runs them without a warning, every
// daily file differs from every other, and the Tmax anomalies of two of them
// are uncorrelated over 100 years; --same-seeds gives the same files.
TEST(SetupTable, TwoHundredCopiesOfOneRecordDrawTheirOwnNumbers) {
  // Two runs share the directory: 200 stations that must draw different numbers, then two equal
  // stations that --same-seeds must make identical.
  SetupDir d;
  std::string table = "name,latitude,longitude,elevation_m,record,years\n";
  for (int i = 1; i <= 200; ++i) {
    char row[160];
    // The first two stations run 100 years because their correlation is measured below; 3 years
    // are enough to tell the others apart. The position changes a little from row to row, up to
    // latitude 49.00 and longitude -120.00.
    std::snprintf(row, sizeof row, "STATION %03d,%.2f,%.2f,%d,seattle.csv,%d\n", i, 45.0 + i * 0.02,
                  -122.0 + i * 0.01, 100 + i, i <= 2 ? 100 : 3);
    table += row;
  }
  std::filesystem::copy_file(kSeattle, d.File("seattle.csv"));
  d.PutText("t.csv", table);
  std::string out, err;
  ASSERT_EQ(0, d.Setup("t.csv work", &out, &err)) << err;
  // Status 0 alone would let a warning pass, so standard error has to be empty as well, here and
  // after vork.
  EXPECT_EQ("", err);
  EXPECT_NE(std::string::npos, out.find("200 stations")) << out;
  ASSERT_EQ(0, d.Vork("work", &err));
  EXPECT_EQ("", err);

  std::set<std::string> files;
  for (int i = 1; i <= 200; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "work/STATION %03d.DLY", i);
    files.insert(DailyValues(d, name));
  }
  // A set keeps equal texts once, so a size of 200 means that no two of the files agree, without
  // comparing each pair.
  EXPECT_EQ(200u, files.size());
  // Column 22 starts the maximum temperature. Taking each calendar day's mean away first matters:
  // both stations share the same seasons, which would correlate them strongly even with
  // independent draws.
  const double r = LaggedCorrelation(Anomalies(d.File("work/STATION 001.DLY"), 22),
                                     Anomalies(d.File("work/STATION 002.DLY"), 22), 0);
  // About 36,500 independent days give a chance correlation near 1 / sqrt(36500) = 0.005, so 0.05
  // leaves ample room while shared random numbers would still be caught.
  EXPECT_LT(std::fabs(r), 0.05);

  // A and B have the same position, record and years, so only the seeds could make their numbers
  // differ.
  d.PutText("two.csv",
            "name,latitude,longitude,elevation_m,record,years\n"
            "A,47.45,-122.31,131,seattle.csv,3\nB,47.45,-122.31,131,seattle.csv,3\n");
  ASSERT_EQ(0, d.Setup("two.csv same --same-seeds", &out, &err)) << err;
  ASSERT_EQ(0, d.Vork("same", &err)) << err;
  EXPECT_EQ(DailyValues(d, "same/A.DLY"), DailyValues(d, "same/B.DLY"));
  // The summary has to mention the option, so that a user can see why the stations are alike.
  EXPECT_NE(std::string::npos, out.find("--same-seeds")) << out;
}

// Every value of a table of 30 varied stations is what vork's report shows
// it read.
TEST(SetupTable, ValuesReadBackByVorkAsWritten) {
  // The values go from the table through vork-setup's files into vork, and are looked for in
  // vork's report. A value put in the wrong column or cut short on the way would show there.
  SetupDir d;
  std::string table =
      "name,latitude,longitude,elevation_m,statistics,wind,years,begin,leap_years,seed_cycle,"
      "p5mx_years,wet_dry_coefficient,wind_exponent,title\n";
  // Keeps the numbers of a row as they were before formatting, so that the report's text can be
  // built from them again with the report's own widths.
  struct Want {
    std::string name;
    double lat, lon, elev;
    int years, y, m, day, leap, cycle;
    double p5mx_years, wet_dry, wind_exp;
  };
  std::vector<Want> wants;
  for (int i = 0; i < 30; ++i) {
    // The steps spread the values over their ranges and keep them valid: latitude ends at 86.91,
    // longitude at 179.23, elevation at 8626.25 and the begin year at 9700. Days stop at 28, so
    // each month has them. The longest name, "S13 Xzzzzzz", has 11 of the 20 characters allowed.
    Want w{"S" + std::to_string(i) + (i % 3 ? " X" : "") + std::string(i % 7, 'z'),
           -89.99 + i * 6.1,
           -179.5 + i * 12.37,
           -400.0 + i * 311.25,
           1 + i % 4,
           1000 + i * 300,
           1 + i % 12,
           1 + i % 28,
           i % 2,
           i * 333,
           1.0 + i * 33,
           0.3 + i * 0.02,
           0.05 + i * 0.05};
    wants.push_back(w);
    // Names are put in quotes and some contain a space, so this also covers quoted cells and file
    // names with spaces.
    char row[512];
    std::snprintf(
        row, sizeof row,
        "\"%s\",%.2f,%.2f,%.2f,%s,%s,%d,%04d-%02d-%02d,%s,%d,%.2f,%.2f,%.2f,TITLE OF %s\n",
        w.name.c_str(), w.lat, w.lon, w.elev, kStats.c_str(), kWind.c_str(), w.years, w.y, w.m,
        w.day, w.leap ? "ignored" : "considered", w.cycle, w.p5mx_years, w.wet_dry, w.wind_exp,
        w.name.c_str());
    table += row;
  }
  d.PutText("t.csv", table);
  std::string err;
  ASSERT_EQ(0, d.Setup("t.csv work", nullptr, &err)) << err;
  ASSERT_EQ(0, d.Vork("work", &err)) << err;
  // Each station is checked on its own, with its name in the trace, so one wrong value does not
  // hide those of the others.
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    const std::string report = d.Text("work/" + w.name + ".OUT");
    char line[160];
    std::snprintf(line, sizeof line, "SIMULATION DURATION = %4d Y", w.years);
    EXPECT_NE(std::string::npos, report.find(line));
    // The date is three fields of four characters: 1 January 1000 is looked for as "1000   1   1".
    std::snprintf(line, sizeof line, "BEGINNING DATE = %4d%4d%4d", w.y, w.m, w.day);
    EXPECT_NE(std::string::npos, report.find(line));
    EXPECT_NE(std::string::npos,
              report.find(w.leap ? "LEAP YEAR IGNORED" : "LEAP YEAR CONSIDERED"));
    std::snprintf(line, sizeof line, "LATITUDE = %7.2fDEG", w.lat);
    EXPECT_NE(std::string::npos, report.find(line)) << line;
    std::snprintf(line, sizeof line, "LONGITUDE = %7.2fDEG", w.lon);
    EXPECT_NE(std::string::npos, report.find(line)) << line;
    // The table gives the elevation with two decimals and the report shows one, so only the first
    // decimal can be compared.
    std::snprintf(line, sizeof line, "ELEVATION = %7.1f M", w.elev);
    EXPECT_NE(std::string::npos, report.find(line)) << line;
    EXPECT_NE(std::string::npos, report.find("TITLE OF " + w.name));
    // The number after a report label.
    const auto after = [&](const char* label) {
      const size_t at = report.find(label);
      // A missing label gives -1. All the values asked for below are positive, so it cannot pass
      // for one of them.
      return at == std::string::npos ? -1.0 : std::atof(report.c_str() + at + std::strlen(label));
    };
    EXPECT_DOUBLE_EQ(w.p5mx_years, after("PERIOD OF RECORD FOR P5MX ="));
    EXPECT_NEAR(w.wet_dry, after("WET-DRY PROB COEF ="), 1e-9);
    EXPECT_NEAR(w.wind_exp, after("WIND SPEED MOD EXP POWER PARM ="), 1e-9);
    // The report has three characters for the cycle count: 0 is looked for as "  0", 333 as it is,
    // and from 1332 on the field is filled with stars. The strings made here live until snprintf
    // returns, so their c_str() can be passed.
    std::snprintf(line, sizeof line, "SEEDS AFTER%s CYCLES",
                  w.cycle > 999 ? "***"
                                : (w.cycle < 10    ? "  " + std::to_string(w.cycle)
                                   : w.cycle < 100 ? " " + std::to_string(w.cycle)
                                                   : std::to_string(w.cycle))
                                      .c_str());
    EXPECT_NE(std::string::npos, report.find(line)) << line;
  }
}

// A value that rounds to zero from below is written 0.00: vork would show
// a station on the equator at "LAT=  -0.00" in its daily file.
TEST(SetupTable, ValuesRoundingToZeroHaveNoSign) {
  // All three coordinates are negative and smaller than half of the last decimal written, so plain
  // rounding to two places would give -0.00 for each.
  SetupDir d;
  d.PutText("t.csv", "name,latitude,longitude,elevation_m,statistics,wind\nA,-0.004,-0.001,-0.004," +
                         kStats + "," + kWind + "\n");
  std::string err;
  ASSERT_EQ(0, d.Setup("t.csv work", nullptr, &err)) << err;
  // A result of 0 means that the line starts with this text. The fields are eight characters wide,
  // and at(4) throws if the site file has fewer than five lines.
  EXPECT_EQ(0u, d.Lines("work/A.SIT").at(4).find("    0.00    0.00    1.00    0.00"))
      << d.Lines("work/A.SIT").at(4);
}

// Bad tables: one line naming the table's line and column, exit 1, and no
// directory.
TEST(SetupTable, BadTablesAreRefusedWithOneLineAndNothingWritten) {
  // The input files are made once and shared by all the cases; only t.csv is rewritten for each of
  // them.
  SetupDir d;
  std::filesystem::copy_file(kSeattle, d.File("seattle.csv"));
  d.PutText("bad.csv", "date,precipitation\n2001-01-01,3\n");
  std::string stats = testing_support::ReadFile(kStats);
  stats.replace(stats.find("\n", stats.find("\n", stats.find("\n") + 1) + 1) + 3, 1, "x");
  d.PutText("bad.WP1", stats);
  const std::string head = "name,latitude,longitude,elevation_m,record\n";
  const std::string ok = "SEATTLE,47.45,-122.31,131,seattle.csv\n";
  // The next three records are readable but incomplete without help: one has no wind speeds, one
  // does not name its units, and one is in fixed columns without a header.
  d.PutText("nowind.csv", testing_support::RecordWithoutWind(kSeattle));
  d.PutText("noaa.csv", testing_support::ServiceExport(kSeattle));
  d.PutText("fixed.txt", "  2001   1   1   0.0  10.0   2.0\n");
  const std::string nowind = "NOWIND,47.45,-122.31,131,nowind.csv";
  // The message has to start the line, after the program's name. Where vork-stats gives the
  // reason, a second text is looked for anywhere in the line, since the two parts come from
  // different programs.
  struct Case {
    std::string table;
    std::string message;
    std::string options = "";
    std::string also = "";  // further on in the line
  };
  // The start shared by refusals that come from vork-stats: they are reported at the table cell
  // that named the record.
  const std::string refused = "t.csv: line 2, column 5 (record): vork-stats refused it: ";
  const std::string no_wind =
      "nowind.csv has no wind speeds: give the station a wind column naming a monthly wind file";
  // The table has no years column, so the station runs 30 years: from 9990 the last would be
  // 10019, beyond a four-digit year. The error names the option because the date came from there.
  // Further down, "seattle" counts as a duplicate of "SEATTLE", so names are compared without
  // regard to case.
  const Case cases[] = {
      {head + ok, "t.csv: line 2 (--begin): 30 years from 9990 run past 9999", "--begin 9990-01-01 "},
      {"name,latitude,longitude,record\n" + ok, "t.csv: line 1: no column elevation_m"},
      {head + ok + "seattle,47.00,-122.00,10,seattle.csv\n",
       "t.csv: line 3, column 1 (name): duplicate name \"seattle\" (also on line 2)"},
      {head + "SEATTLE,123,-122.31,131,seattle.csv\n",
       "t.csv: line 2, column 2 (latitude): 123 is outside -90..90"},
      {head + ok + "DRY,40,-100,1000,bad.csv\n",
       "t.csv: line 3, column 5 (record): vork-stats refused it: "},
      {head + "ABCDEFGHIJKLMNOPQRSTU,47.45,-122.31,131,seattle.csv\n",
       "t.csv: line 2, column 1 (name): \"ABCDEFGHIJKLMNOPQRSTU\" has 21 characters; a station "
       "name "
       "holds at most 20"},
      {head + "SEATTLE,47.45,-122.31,131m,seattle.csv\n",
       "t.csv: line 2, column 4 (elevation_m): \"131m\" is not a number"},
      {head + "SEATTLE,0x2F,-122.31,131,seattle.csv\n",
       "t.csv: line 2, column 2 (latitude): \"0x2F\" is not a number"},
      {"name,latitude,longitude,elevation,record\n" + ok,
       "t.csv: line 1, column 4 (elevation): not a column of the station table"},
      {"name;latitude;longitude;elevation_m;record\nSEATTLE;47,45;-122,31;131;seattle.csv\n",
       "t.csv: line 1: no comma between the column names, semicolons instead: the station table "
       "is comma-separated, with decimal points"},
      {"name\tlatitude\tlongitude\televation_m\trecord\n" + ok,
       "t.csv: line 1: no comma between the column names, tabs instead"},
      {head + "A/B,47.45,-122.31,131,seattle.csv\n",
       "t.csv: line 2, column 1 (name): \"A/B\" holds a path separator"},
      {head + "SEATTLE,47.45,-122.31,131,nosuch.csv\n", "t.csv: line 2, column 5 (record): "},
      {"name,latitude,longitude,elevation_m,statistics,wind\nA,1,2,3,bad.WP1," + kWind + "\n",
       "t.csv: line 2, column 5 (statistics): vork cannot read bad.WP1: input conversion error, "
       "unit "
       "18, file A.WP1 (line 4, columns 1-6: \"  x.70\")"},
      {"name,latitude,longitude,elevation_m,record,begin\n" +
           std::string("SEATTLE,47.45,-122.31,131,seattle.csv,2001-02-29\n"),
       "t.csv: line 2, column 6 (begin): 2001-02-29 is no day of the calendar"},
      // What vork-stats needs to be told about a record.
      {head + nowind + "\n", refused, "", no_wind},
      {"name,latitude,longitude,elevation_m,record,calm\n" + nowind + ",no\n", refused, "--calm ",
       "or calm yes to write 0 m/s"},
      {"name,latitude,longitude,elevation_m,record,calm\n" + nowind + ",maybe\n",
       "t.csv: line 2, column 6 (calm): \"maybe\" is neither yes nor no"},
      {"name,latitude,longitude,elevation_m,record,units\n" + nowind + ",imperial\n",
       "t.csv: line 2, column 6 (units): \"imperial\" is neither metric nor standard"},
      {"name,latitude,longitude,elevation_m,record,wind,calm\n" + nowind + "," + kWind + ",yes\n",
       "t.csv: line 2, column 7 (calm): calm and a wind file exclude each other"},
      {"name,latitude,longitude,elevation_m,statistics,wind,calm\nA,1,2,3," + kStats + "," + kWind +
           ",yes\n",
       "t.csv: line 2, column 7 (calm): calm is for a record without wind speeds"},
      {"name,latitude,longitude,elevation_m,statistics,wind,units\nA,1,2,3," + kStats + "," +
           kWind + ",metric\n",
       "t.csv: line 2, column 7 (units): units are those of a record"},
      {head + "NOAA,47.45,-122.31,131,noaa.csv\n", refused, "",
       "give the station units metric or standard (or vork-setup --units)"},
      {"name,latitude,longitude,elevation_m,record,units\nF,1,2,3,fixed.txt,standard\n",
       "t.csv: line 2, column 6 (units): vork-stats refused it: ", "",
       "units standard is for CSV exports"},
      {"name,latitude,longitude,elevation_m,record,wind\n" + nowind + ",bad.csv\n",
       "t.csv: line 2, column 6 (wind): vork-stats refused it: " + d.File("bad.csv")},
      {"name,latitude,longitude,elevation_m,record,statistics\n" + nowind + "," + kStats + "\n",
       "t.csv: line 2, column 6 (statistics): a station has either a record or a statistics "
       "file, not both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    d.PutText("t.csv", c.table);
    std::string out, err;
    // The options stand before the table, as a user would write them, and a refused table gives
    // status 1.
    EXPECT_EQ(1, d.Setup(c.options + "t.csv work", &out, &err));
    EXPECT_EQ(0u, err.find("vork-setup: " + c.message)) << err;
    EXPECT_NE(std::string::npos, err.find(c.also)) << err;
    // One line also when vork-stats or vork found the error, so their own output must not be
    // passed on as it is.
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_FALSE(d.Exists("work"));
    // Work in progress is kept beside WORKDIR under a name with "vork-setup" in it. The check runs
    // after each case, so a leftover is reported with the table that caused it.
    for (const auto& entry : std::filesystem::directory_iterator(d.path())) {
      EXPECT_EQ(std::string::npos, entry.path().filename().string().find("vork-setup"))
          << entry.path();
    }
  }
  // A table that cannot be read: the system's reason.
  std::filesystem::create_directory(d.File("dir.csv"));
  std::string err;
  // A directory can be named like a table but not read as one, which gives a reading error that
  // does not depend on the user's permissions.
  EXPECT_EQ(1, d.Setup("dir.csv work", nullptr, &err));
  EXPECT_EQ("vork-setup: dir.csv: cannot be read (Is a directory)\n", err);
}

// A file that cannot be written is named with the system's reason, and
// nothing is left: here a file-size limit (its signal ignored) stops the
// wind file, the first file larger than 512 bytes.
TEST(SetupTable, AFileThatCannotBeWrittenIsNamedWithTheSystemsReason) {
  SetupDir d;
  d.PutText("t.csv", "name,latitude,longitude,elevation_m,statistics,wind\nA,1,2,3," + kStats +
                         "," + kWind + "\n");
  std::string err;
  // The limit would normally end the process with a signal. With the signal ignored, which the
  // started program inherits, the write fails with an error instead, and the tool can report it
  // and clean up.
  EXPECT_EQ(1, d.Run("trap '' XFSZ; ulimit -f 1; '" + testing_support::BuiltTool("vork-setup") + "' t.csv work",
                     nullptr, &err));
  // The path shows that the files are first written in a temporary directory beside WORKDIR. Its
  // last part varies, so only the start and the end of the message are compared.
  EXPECT_EQ(0u, err.find("vork-setup: cannot write " + d.path() + "/work.vork-setup-")) << err;
  EXPECT_NE(std::string::npos, err.find("/A.WND (File too large)\n")) << err;
  EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
  // Searching for "work" covers both WORKDIR itself and the temporary directory, whose name begins
  // with it.
  for (const auto& entry : std::filesystem::directory_iterator(d.path())) {
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find("work")) << entry.path();
  }
}

// WORKDIR gets the mode a new directory gets under the user's umask, as
// its files do (not the 0700 of a private temporary directory).
TEST(SetupTable, TheDirectoryHasTheUsersPermissions) {
  namespace fs = std::filesystem;
  SetupDir d;
  d.PutText("t.csv", "name,latitude,longitude,elevation_m,statistics,wind\nA,1,2,3," + kStats +
                         "," + kWind + "\n");
  // A new directory gets 0777 less the bits of the mask: 022 leaves 0755 and 027 leaves 0750. Two
  // masks are tried so that a fixed mode could not pass.
  for (const auto& [mask, mode] :
       {std::pair<const char*, fs::perms>{"022", fs::perms(0755)}, {"027", fs::perms(0750)}}) {
    std::string err;
    // The second round needs a fresh start: a directory that already holds files is refused, and
    // it would have the first round's mode.
    fs::remove_all(d.File("work"));
    // The mask is set in the same shell that starts the tool, so the test program's own mask stays
    // as it was.
    ASSERT_EQ(0, d.Run(std::string("umask ") + mask + "; '" +
                           testing_support::BuiltTool("vork-setup") + "' t.csv work",
                       nullptr, &err))
        << err;
    EXPECT_EQ(mode, fs::status(d.File("work")).permissions() & fs::perms::all) << mask;
  }
}

// A hang-up (a closed terminal) while vork-stats runs: it is stopped, one
// line, status 129, and nothing is left beside WORKDIR.
TEST(SetupTable, AStopSignalLeavesNothing) {
  SetupDir d;
  std::filesystem::copy_file(kSeattle, d.File("seattle.csv"));
  d.PutText("t.csv", "name,latitude,longitude,elevation_m,record\nSEATTLE,47.45,-122.31,131,"
                     "seattle.csv\n");
  std::string err;
  // The temporary directory appearing is the sign that work has begun; the loop waits for it for
  // at most 6000 steps of 0.01 s. The signal goes to vork-setup alone, which therefore has to stop
  // the program it started. Its messages go to setup.txt and its status to status.txt.
  EXPECT_EQ(0, d.Run("( '" + testing_support::BuiltTool("vork-setup") +
                         "' t.csv work 2>setup.txt & p=$!; i=0; until ls -d work.vork-setup-* "
                         ">/dev/null 2>&1 || [ $i -ge 6000 ]; do sleep 0.01; i=$((i+1)); done; "
                         "kill -HUP $p; wait $p; echo $? >status.txt )",
                     nullptr, &err))
      << err;
  // 128 plus 1, the number of the hang-up signal.
  EXPECT_EQ("129\n", d.Text("status.txt"));
  EXPECT_EQ("vork-setup: interrupted; nothing written\n", d.Text("setup.txt"));
  for (const auto& entry : std::filesystem::directory_iterator(d.path())) {
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find("work")) << entry.path();
  }
}

// A record is read as vork-stats reads it when told the station's latitude
// and what the table says of its wind and units: the files written are those
// of a direct call.
TEST(SetupTable, RecordsAreCalibratedAsVorkStatsIsToldByTheTable) {
  // Each case gives vork-stats the same facts in two ways, through the table or an option of
  // vork-setup and then on its own command line, and compares the two files that result.
  SetupDir d;
  d.PutText("nowind.csv", testing_support::RecordWithoutWind(kSeattle));
  d.PutText("noaa.csv", testing_support::ServiceExport(kSeattle));
  // A copy under a short name, so that the table and the direct call can both name it relative to
  // the scratch directory.
  std::filesystem::copy_file(kWind, d.File("near.wnd"));
  struct Case {
    std::string columns, values, options;  // of vork-setup
    std::string latitude, record, told;    // of the direct call
    bool calm;                             // named in the summary
  };
  // Calm and units can each be given for one station by a column or for the whole table by an
  // option, and both ways are tried. "Yes" with a capital is accepted.
  const Case cases[] = {
      {",calm", ",Yes", "", "47.45", "nowind.csv", "--calm", true},
      {"", "", "--calm ", "47.45", "nowind.csv", "--calm", true},
      // The station's own wind file goes before --calm.
      {",wind", ",near.wnd", "--calm ", "-33.95", "nowind.csv", "--wind near.wnd", false},
      {",units", ",metric", "", "47.45", "noaa.csv", "--units metric", false},
      {"", "", "--units metric ", "47.45", "noaa.csv", "--units metric", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns + c.values + " " + c.options);
    d.PutText("t.csv", "name,latitude,longitude,elevation_m,record" + c.columns + "\nS," +
                           c.latitude + ",-122.31,131," + c.record + c.values + "\n");
    std::filesystem::remove_all(d.File("work"));
    std::string out, err;
    ASSERT_EQ(0, d.Setup(c.options + "t.csv work", &out, &err)) << err;
    // The note about calm stations has to appear in the calm cases and stay away in the others,
    // including the one where --calm is given but the station has its own wind file.
    EXPECT_EQ(c.calm, out.find("1 station without wind speeds written calm (0 m/s every day): S") !=
                          std::string::npos)
        << out;
    // The direct call gets the latitude from the same string as the table, so any difference in
    // the files comes from what vork-setup passed on.
    ASSERT_EQ(0, d.Run("'" + testing_support::BuiltTool("vork-stats") + "' --latitude " +
                       c.latitude + " " + c.told + " " + c.record + " D.WP1 D.WND"));
    // The files are compared as whole texts, so the headings have to agree as well as the numbers.
    EXPECT_EQ(d.Text("D.WP1"), d.Text("work/S.WP1"));
    EXPECT_EQ(d.Text("D.WND"), d.Text("work/S.WND"));
  }
  // The radiation row shows the latitude.
  ASSERT_EQ(
      0, d.Run("'" + testing_support::BuiltTool("vork-stats") + "' --calm nowind.csv E.WP1 E.WND"));
  // The same calm station again, to compare with E.WP1, which was made just before without a
  // latitude.
  d.PutText("t.csv",
            "name,latitude,longitude,elevation_m,record,calm\nS,47.45,-122.31,131,"
            "nowind.csv,yes\n");
  std::filesystem::remove_all(d.File("work"));
  ASSERT_EQ(0, d.Setup("t.csv work"));
  // The two must differ. If the latitude made no difference to this record, the equal files above
  // would not show that vork-setup passes it on.
  EXPECT_NE(d.Text("E.WP1"), d.Text("work/S.WP1"));
}

// An existing directory is refused; --update rewrites what vork-setup
// wrote there and refuses a file it did not write.
TEST(SetupTable, UpdateReplacesOnlyItsOwnFiles) {
  // The steps build on each other in one directory: write, run vork, refuse a second write, update
  // with a new station, then refuse once a file has been changed by hand.
  SetupDir d;
  const std::string table =
      "name,latitude,longitude,elevation_m,statistics,wind\nSEATTLE,47.45,-122.31,131," + kStats +
      "," + kWind + "\n";
  d.PutText("t.csv", table);
  std::string out, err;
  ASSERT_EQ(0, d.Setup("t.csv work", &out, &err)) << err;
  ASSERT_EQ(0, d.Vork("work", &err)) << err;
  // Kept to show that the update leaves vork's results alone.
  const std::string daily = d.Text("work/SEATTLE.DLY");
  EXPECT_EQ(1, d.Setup("t.csv work", &out, &err));
  EXPECT_NE(std::string::npos, err.find("already holds files")) << err;
  // The table now has an old station and a new one, so the update has to rewrite SEATTLE's files
  // and add NEW's.
  d.PutText("t.csv", table + "NEW,40,-100,900," + kStats + "," + kWind + "\n");
  // The run length is changed too, so that a rewritten site file can be told from the old one.
  ASSERT_EQ(0, d.Setup("--update --years 5 t.csv work", &out, &err)) << err;
  EXPECT_NE(std::string::npos, d.Text("work/SEATTLE.SIT").find("   5"))
      << d.Text("work/SEATTLE.SIT");
  EXPECT_EQ(daily, d.Text("work/SEATTLE.DLY"));  // vork's outputs are not its own
  // The whole content is replaced, so nothing in the file shows any longer that vork-setup wrote
  // it.
  d.PutText("work/NEW.SIT", "edited by hand\n");
  EXPECT_EQ(1, d.Setup("--update t.csv work", &out, &err));
  EXPECT_NE(std::string::npos, err.find("NEW.SIT was not written by vork-setup")) << err;
  // The refusal has to come before the file is touched; a check made after writing would already
  // have lost the user's text.
  EXPECT_EQ("edited by hand\n", d.Text("work/NEW.SIT"));
}

}  // namespace
}  // namespace vork
