// vork-stats on tiny inputs: a year whose January is worked out by hand,
// the same year in both input forms, and the inputs it must report or refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace vork::testing_support {
namespace {

struct Day {
  int year, month, day;
  float tmax, tmin, rain;
};

int DaysIn(int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1];
}

// 2001. January: Tmax 1..31, Tmin 10 lower, 1, 2 and 6 mm on the 10th, 11th
// and 20th. July: two wet days only. Other months: rain every third day.
std::vector<Day> Year() {
  std::vector<Day> days;
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= DaysIn(m); ++d) {
      Day x{2001, m, d, 10.0f + m + (d % 2), m - 2.0f, 0.0f};
      if (m == 1) {
        x.tmax = static_cast<float>(d);
        x.tmin = d - 10.0f;
        x.rain = d == 10 ? 1.0f : d == 11 ? 2.0f : d == 20 ? 6.0f : 0.0f;
      } else if (m == 7) {
        x.rain = d == 5 ? 3.0f : d == 6 ? 4.0f : 0.0f;
      } else if (d % 3 == 0) {
        x.rain = static_cast<float>((d / 3) * (d / 3));
      }
      days.push_back(x);
    }
  }
  return days;
}

std::vector<std::string> Csv(const std::vector<Day>& days) {
  std::vector<std::string> lines = {"date,precipitation,temp_max,temp_min,weather"};
  char buf[96];
  for (const Day& x : days) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,%.1f,%.1f,%.1f,sun", x.year, x.month, x.day,
                  x.rain, x.tmax, x.tmin);
    lines.push_back(buf);
  }
  return lines;
}

// The observed daily layout, with radiation 10, humidity 0.7 and wind 3.
std::vector<std::string> Observed(const std::vector<Day>& days) {
  std::vector<std::string> lines;
  char buf[96];
  for (const Day& x : days) {
    std::snprintf(buf, sizeof buf, "  %4d%4d%4d%6.1f%6.1f%6.1f%6.1f%6.2f%6.1f%6.1f", x.year,
                  x.month, x.day, 10.0, x.tmax, x.tmin, x.rain, 0.7, 3.0, 0.0);
    lines.push_back(buf);
  }
  return lines;
}

// Field of month m (1-12) of a statistics row.
std::string Field(const std::string& row, int m) { return row.substr(6 * (m - 1), 6); }

TEST(VorkStats, CsvMonthFromHandComputedSums) {
  TempDir dir;
  dir.Put("in.csv", Csv(Year()), "\n");
  ASSERT_EQ(0, dir.Stats("--calm --raw in.csv S.WP1 S.WND"));
  const std::vector<std::string> wp1 = dir.Lines("S.WP1");
  ASSERT_EQ(16u, wp1.size());
  struct { int record; const char* label; const char* january; } cases[] = {
      {3, " TMX", " 16.00"},
      {4, " TMN", "  6.00"},
      {5, "SDMX", "  9.09"},  // sample deviation of 1..31: sqrt(31*32/12)
      {6, "SDMN", "  9.09"},
      {7, "PRCP", "  9.00"},
      {8, "SDRF", "  2.65"},  // 1, 2, 6 mm: sqrt(7)
      {9, "SKRF", "  1.46"},
      {10, "PW/D", " 0.074"},  // 2 of the 27 days after a dry day (1 January has none)
      {11, "PW/W", " 0.333"},  // 1 of 3
      {12, "DAYP", "  3.00"},
      {13, "P5MX", "  0.00"},
      {14, " RAD", "  0.00"},  // not in the input: missing
      {15, "RHUM", "  0.00"},
      {16, "WSPD", "  0.00"},
  };
  for (const auto& c : cases) {
    const std::string& row = wp1[c.record - 1];
    ASSERT_EQ(80u, row.size()) << c.label;
    EXPECT_EQ(c.january, Field(row, 1)) << c.label;
    EXPECT_EQ(c.label, row.substr(76)) << "label in columns 77-80";
  }
  // February: 28 days, 3, 6, .. 27 wet with 1, 4, .. 81 mm.
  EXPECT_EQ("285.00", Field(wp1[6], 2));
  EXPECT_EQ("  9.00", Field(wp1[11], 2));
}

TEST(VorkStats, ThresholdDecidesTheWetDaysAndIsStated) {
  TempDir dir;
  dir.Put("in.csv", Csv(Year()), "\n");
  std::string err;
  ASSERT_EQ(0, dir.Stats("--calm --raw --wet-threshold 2 in.csv S.WP1 S.WND", &err));
  const std::vector<std::string> wp1 = dir.Lines("S.WP1");
  EXPECT_EQ(" MONTHLY STATISTICS OF in.csv", wp1[0]);
  EXPECT_EQ(" PERIOD 2001-01-01 TO 2001-12-31    365 DAYS; WET DAY: PRCP >=  2.00 MM", wp1[1]);
  EXPECT_EQ("  9.00", Field(wp1[6], 1)) << "all precipitation counts in the total";
  EXPECT_EQ("  2.00", Field(wp1[11], 1)) << "only 2 and 6 mm reach 2 mm";
  EXPECT_EQ("  0.00", Field(wp1[7], 1));
  EXPECT_NE(std::string::npos, err.find("January: only 2 wet day(s)")) << err;
}

TEST(VorkStats, ObservedLayoutGivesTheSameStatistics) {
  TempDir dir;
  dir.Put("in.csv", Csv(Year()), "\n");
  dir.Put("in.dat", Observed(Year()), "\r\n");
  ASSERT_EQ(0, dir.Stats("--calm in.csv C.WP1 C.WND"));
  ASSERT_EQ(0, dir.Stats("--calm in.dat O.WP1 O.WND"));
  const std::vector<std::string> csv = dir.Lines("C.WP1");
  const std::vector<std::string> obs = dir.Lines("O.WP1");
  ASSERT_EQ(16u, obs.size());
  for (int r = 3; r <= 13; ++r) EXPECT_EQ(csv[r - 1], obs[r - 1]) << "record " << r;
  ASSERT_EQ(0, dir.Stats("--calm --raw in.dat R.WP1 R.WND"));
  const std::vector<std::string> raw = dir.Lines("R.WP1");
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(" 10.00", Field(raw[13], m));
    EXPECT_EQ(" 0.700", Field(raw[14], m));
    EXPECT_EQ("  3.00", Field(raw[15], m));
  }
  EXPECT_EQ("  3.00", Field(dir.Lines("O.WND")[2], 7)) << "speed row of the wind file";
}

TEST(VorkStats, MonthWithFewWetDaysIsWrittenAsZeroAndSaid) {
  TempDir dir;
  dir.Put("in.csv", Csv(Year()), "\n");
  std::string err;
  ASSERT_EQ(0, dir.Stats("--calm --raw in.csv S.WP1 S.WND", &err));
  const std::vector<std::string> wp1 = dir.Lines("S.WP1");
  EXPECT_EQ("  0.00", Field(wp1[7], 7));
  EXPECT_EQ("  0.00", Field(wp1[8], 7));
  EXPECT_EQ("  7.00", Field(wp1[6], 7));
  EXPECT_NE(std::string::npos, err.find("July: only 2 wet day(s)")) << err;
}

// Calibration rewrites the precipitation rows and the mean temperatures and
// nothing else; its probabilities are always ones the program keeps, also
// where the observed chain has none (the fixture never has two wet days in
// a row outside January and July), and its amounts always the skewed normal:
// a month of two wet days takes the shape of its neighbours' amounts. The
// fixture's dry January and July between months of 38 mm a wet day are more
// than the blending of the months lets the program reach, and are named.
TEST(VorkStats, CalibrationRewritesOnlyTheRowsItFits) {
  TempDir dir;
  dir.Put("year.csv", Csv(Year()), "\n");
  const std::string seattle =
      "'" + std::string(VORK_SOURCE_DIR) + "/examples/data/seattle-weather-2012-2015.csv'";
  struct {
    std::string input;
    std::vector<std::string> said, unsaid;
  } cases[] = {
      {"year.csv",
       {"February: a wet day is no likelier after a wet day than on any day",
        "July: only 2 wet day(s): the shape of its amounts is taken from the neighbouring months",
        "months more than 5 % off (expected against observed)", "  January ", "  July "},
       {"P(W|W) written as 0", "P(W|D) written as 0", "exponential"}},
      {seattle,
       {"the record covers 4.0 years"},
       {"more than 5 % off", "exponential", "taken from the neighbouring"}},
  };
  for (const auto& c : cases) {
    std::string err, raw_err;
    ASSERT_EQ(0, dir.Stats("--calm " + c.input + " C.WP1 C.WND", &err)) << c.input << err;
    ASSERT_EQ(0, dir.Stats("--calm --raw " + c.input + " R.WP1 R.WND", &raw_err)) << c.input;
    const std::vector<std::string> cal = dir.Lines("C.WP1"), raw = dir.Lines("R.WP1");
    ASSERT_EQ(16u, cal.size()) << c.input;
    for (int r = 1; r <= 16; ++r) {
      // TMX, TMN, SDMX, SDMN, PRCP, SDRF, SKRF, PW/D, PW/W, RAD, RHUM
      if (r < 3 || r == 12 || r == 13 || r == 16) {
        EXPECT_EQ(raw[r - 1], cal[r - 1]) << c.input << ": record " << r;
      }
    }
    EXPECT_EQ(dir.Text("R.WND"), dir.Text("C.WND")) << c.input;
    for (int m = 1; m <= 12; ++m) {
      const double pwd = std::stod(Field(cal[9], m)), pww = std::stod(Field(cal[10], m));
      EXPECT_GT(pwd, 0.0) << c.input << ": month " << m;
      EXPECT_GT(pww, pwd) << c.input << ": month " << m;
      EXPECT_LT(pww, 1.0) << c.input << ": month " << m;
      EXPECT_GE(std::stod(Field(cal[7], m)), 0.01) << c.input << ": deviation of month " << m;
      EXPECT_GE(std::stod(Field(cal[8], m)), 0.01) << c.input << ": skew of month " << m;
    }
    for (const std::string& s : c.said) {
      EXPECT_NE(std::string::npos, err.find(s)) << c.input << ": " << s << "\n" << err;
    }
    for (const std::string& s : c.unsaid) {
      EXPECT_EQ(std::string::npos, err.find(s)) << c.input << ": " << s << "\n" << err;
    }
  }
}

TEST(VorkStats, ReportsUnusableLinesAndGaps) {
  std::vector<std::string> csv = Csv(Year());
  csv[41] = "2001-02-10,abc,12.0,0.0,sun";  // line 42
  csv[42] = "2001-02-11,0.0,12.0";          // line 43: a field short
  csv[50] = "2001-02-31,0.0,12.0,0.0,sun";  // line 51: no such date
  csv[60] = csv[5];                         // line 61: 5 January again
  std::vector<std::string> obs = Observed(Year());
  obs[99].replace(22, 4, "1x.0");  // line 100: letters in the maximum temperature
  // Six single days of January and 10-30 April missing: summed up in one
  // line that names the longest gap.
  std::vector<std::string> gappy;
  const std::vector<std::string> full = Csv(Year());
  for (size_t i = 0; i < full.size(); ++i) {
    const bool january = i >= 2 && i <= 12 && i % 2 == 0, april = i >= 100 && i <= 120;
    if (!january && !april) gappy.push_back(full[i]);
  }
  TempDir dir;
  dir.Put("in.csv", csv, "\n");
  dir.Put("in.dat", obs, "\n");
  dir.Put("gappy.csv", gappy, "\n");
  struct {
    const char* input;
    std::vector<std::string> said, unsaid;
  } cases[] = {
      {"in.csv",
       {"line 42: cannot read \"abc\" as a number in column precipitation",
        "line 43: has 3 fields", "line 51: cannot read \"2001-02-31\" as a date",
        "line 61: date 2001-01-05 comes after 2001-02-28: the records were put in date order",
        "1 day(s) given twice with the same values, taken once (line 61 repeats line 6)",
        "gap in the record: 2 day(s) missing between 2001-02-09 and 2001-02-12",
        "gap in the record: 1 day(s) missing between 2001-02-18 and 2001-02-20",
        "gap in the record: 1 day(s) missing between 2001-02-28 and 2001-03-02",
        "--calm: no wind speed in the record: WSPD written as 0, and vork simulates 0 m/s"},
       {"gaps in the record"}},
      {"in.dat",
       {"line 100: cannot read the record (line 100, columns 21-26",
        "gap in the record: 1 day(s) missing between 2001-04-09 and 2001-04-11"},
       {"no wind speed"}},
      {"gappy.csv",
       {"gaps in the record: 7 gaps, 27 day(s) missing in all; the longest: 21 day(s) missing "
        "between 2001-04-09 and 2001-05-01"},
       {"gap in the record:"}},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(0, dir.Stats("--calm " + std::string(c.input) + " S.WP1 S.WND", &err)) << c.input;
    for (const std::string& s : c.said) {
      EXPECT_NE(std::string::npos, err.find(s)) << c.input << ": " << s << "\n" << err;
    }
    for (const std::string& s : c.unsaid) {
      EXPECT_EQ(std::string::npos, err.find(s)) << c.input << ": " << s << "\n" << err;
    }
    EXPECT_EQ(16u, dir.Lines("S.WP1").size()) << c.input;
  }
}

// The wettest stations have months of 1000 mm and more: two decimals do not
// fit six columns, one does, and the program reads it as written.
TEST(VorkStats, WritesMonthsOf1000MillimetresWithOneDecimal) {
  std::vector<Day> wet = Year();
  for (Day& x : wet) {
    if (x.month == 1) x.rain = 40.0f;  // 1240 mm
  }
  TempDir dir;
  dir.Put("wet.csv", Csv(wet), "\n");
  for (const char* options : {"--raw", "--check 20"}) {
    std::string err;
    ASSERT_EQ(0, dir.Stats("--calm " + std::string(options) + " wet.csv S.WP1 S.WND", &err))
        << options << "\n" << err;
    const std::string prcp = dir.Lines("S.WP1")[6];
    const std::string january = prcp.substr(0, 6);
    EXPECT_EQ("    PRCP", prcp.substr(72)) << options << ": the row keeps its columns";
    EXPECT_EQ(4u, january.find('.')) << options << ": " << prcp;
    EXPECT_GE(std::stof(january), 1000.0f) << options << ": " << prcp;
    if (std::string(options) == "--raw") {
      EXPECT_EQ("1240.0", january);
    }
  }
}

// Ten calendar years, 1991-2000, with rain every fourth day (and the day
// after, on odd days) except in the months listed, which see only drizzle
// under the wet-day threshold, as deserts do.
std::vector<Day> DecadeDryIn(const std::vector<int>& dry_months) {
  std::vector<Day> days;
  for (int y = 1991; y <= 2000; ++y) {
    for (int m = 1; m <= 12; ++m) {
      const int length = m == 2 && y % 4 == 0 ? 29 : DaysIn(m);
      for (int d = 1; d <= length; ++d) {
        Day x{y, m, d, 20.0f + m + (d % 3), 8.0f + m, 0.0f};
        const bool dry = std::find(dry_months.begin(), dry_months.end(), m) != dry_months.end();
        if (dry) {
          x.rain = d % 5 == 0 ? 0.4f : 0.0f;
        } else if (d % 4 == 0 || (d % 4 == 1 && d % 2 == 1 && d > 1)) {
          x.rain = 1.0f + static_cast<float>((d * 7 + y) % 13);
        }
        days.push_back(x);
      }
    }
  }
  return days;
}

// A month that never saw a wet day is written without rain, and the program
// makes none there, nor for a record without any wet day; the drizzle is
// not chased with wet days the record never had. Ten calendar years are no
// short record.
TEST(VorkStats, MonthsThatNeverSawAWetDayStayDry) {
  TempDir dir;
  dir.Put("summer.csv", Csv(DecadeDryIn({6, 7, 8, 9})), "\n");
  dir.Put("never.csv", Csv(DecadeDryIn({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})), "\n");
  for (const char* input : {"summer.csv", "never.csv"}) {
    std::string err;
    ASSERT_EQ(0, dir.Stats(std::string("--calm --report r.csv --check 300 ") + input + " S.WP1 S.WND",
                           &err))
        << input << "\n" << err;
    EXPECT_EQ(std::string::npos, err.find("the record covers")) << input << "\n" << err;
    const std::string prcp = dir.Lines("S.WP1")[6];
    const std::vector<std::string> report = dir.Lines("r.csv");
    ASSERT_EQ(13u, report.size()) << input;
    for (int m = 1; m <= 12; ++m) {
      const bool dry = std::string(input) == "never.csv" || (m >= 6 && m <= 9);
      std::vector<std::string> cells;
      std::stringstream row(report[m]);
      for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
      ASSERT_GT(cells.size(), 30u) << input;
      const double sim_wet = std::stod(cells[26]), sim_prcp = std::stod(cells[27]);
      if (dry) {
        EXPECT_EQ("  0.00", Field(prcp, m)) << input << ": month " << m;
        EXPECT_EQ(0.0, sim_wet) << input << ": month " << m;
      } else {
        EXPECT_NEAR(std::stod(cells[1]), sim_wet, 0.1 * std::stod(cells[1])) << "month " << m;
        EXPECT_NEAR(std::stod(cells[2]), sim_prcp, 0.1 * std::stod(cells[2])) << "month " << m;
      }
    }
  }
}

TEST(VorkStats, RefusesInputItCannotUse) {
  std::vector<std::string> no_march;
  for (const std::string& line : Csv(Year())) {
    if (line.compare(0, 8, "2001-03-") != 0) no_march.push_back(line);
  }
  TempDir dir;
  dir.Put("no_tmax.csv", {"date,prcp,tmin", "2001-01-01,0.0,1.0"}, "\n");
  dir.Put("no_march.csv", no_march, "\n");
  dir.Put("empty.dat", {}, "\n");
  dir.Put("blank.csv", {"", "  "}, "\r\n");
  dir.Put("no_header.csv", {"date,prcp,tmax,tmin"}, "\n");
  std::filesystem::create_directory(std::filesystem::path(dir.path()) / "records");
  struct { const char* input; const char* said; } cases[] = {
      {"missing.csv", "cannot read input file missing.csv (No such file or directory)"},
      {"records", "input file records is a directory"},
      {"empty.dat", "input file empty.dat is empty"},
      {"blank.csv", "input file blank.csv is empty"},
      {"no_header.csv", "no usable daily record in no_header.csv"},
      {"no_tmax.csv", "names no column for maximum temperature"},
      {"no_march.csv", "March has too few days"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_NE(0, dir.Stats("--calm " + std::string(c.input) + " S.WP1 S.WND", &err)) << c.input;
    EXPECT_NE(std::string::npos, err.find(c.said)) << c.input << "\n" << err;
    EXPECT_FALSE(dir.Exists("S.WP1")) << c.input;
    EXPECT_FALSE(dir.Exists("S.WND")) << c.input;
  }
  EXPECT_EQ(2, dir.Stats("--calm in.csv S.WP1")) << "usage error";
  EXPECT_EQ(1, dir.Stats("--calm --wet-threshold 0 in.csv S.WP1 S.WND"));
}

// A failure shows the notes behind it and names the likely cause; inputs in
// other units are named even when they run.
TEST(VorkStats, FailureShowsItsNotesAndLikelyCause) {
  std::vector<std::string> day_first = {"date,prcp,tmax,tmin"};
  for (int d = 1; d <= 28; ++d) {
    char line[64];
    std::snprintf(line, sizeof line, "%02d/01/2001,0.0,5.0,1.0", d);
    day_first.push_back(line);
  }
  std::vector<std::string> pipes = {"date|prcp|tmax|tmin", "2001-01-01|0.0|5.0|1.0"};
  std::vector<Day> fahrenheit = Year(), inches = Year();
  for (Day& x : fahrenheit) {
    x.tmax = x.tmax * 1.8f + 52.0f;  // every maximum above 60
    x.tmin = x.tmin * 1.8f + 32.0f;
  }
  for (Day& x : inches) {
    if (x.rain > 0.0f) x.rain = 0.05f + 0.01f * x.rain;  // 0.06 to 1.05 inches
  }
  TempDir dir;
  dir.Put("dates.csv", day_first, "\n");
  dir.Put("pipes.csv", pipes, "\n");
  dir.Put("hot.csv", Csv(fahrenheit), "\n");
  dir.Put("inches.csv", Csv(inches), "\n");
  const struct {
    const char* input;
    int status;
    std::vector<std::string> said;  // in this order
  } cases[] = {
      {"dates.csv",
       1,
       {"vork-stats: line 2: cannot read \"01/01/2001\" as a date",
        "vork-stats: line 11: cannot read \"10/01/2001\"", "... and 18 more notes (28 in all)",
        "no usable daily record in dates.csv (likely cause: dates must be YYYY-MM-DD (or "
        "YYYYMMDD, YYYY/MM/DD))\n"}},
      {"pipes.csv",
       1,
       {"line 1: cannot read the record",
        "no usable daily record in pipes.csv (likely cause: no comma, semicolon or tab in line "
        "1: read as the fixed layout (2X,3I4,7F6.0))\n"}},
      {"hot.csv",
       1,
       {"line 6: temp_max 61.0 is out of range", "too few days",
        "(likely cause: temperatures look like degrees Fahrenheit ("}},
      {"inches.csv", 0, {"precipitation looks like inches (days with precipitation average 0."}},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(c.status, dir.Stats("--calm " + std::string(c.input) + " S.WP1 S.WND", &err))
        << c.input;
    size_t at = 0;
    for (const std::string& s : c.said) {
      size_t found = err.find(s, at);
      EXPECT_NE(std::string::npos, found) << c.input << ": " << s << "\n" << err;
      if (found != std::string::npos) at = found;
    }
    if (c.status != 0) {
      EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 12) << c.input << "\n" << err;
    }
  }
}

// A comma inside a quoted field belongs to the field: the columns after it
// keep their places.
TEST(VorkStats, QuotedFieldWithACommaStaysOneField) {
  std::vector<std::string> plain = Csv(Year());
  std::vector<std::string> quoted = {"weather,date,precipitation,temp_max,temp_min"};
  for (size_t i = 1; i < plain.size(); ++i) {
    const std::string& line = plain[i];
    quoted.push_back("\"sun, then rain\"," + line.substr(0, line.rfind(',')));
  }
  TempDir dir;
  dir.Put("plain.csv", plain, "\n");
  dir.Put("quoted.csv", quoted, "\n");
  ASSERT_EQ(0, dir.Stats("--calm --raw plain.csv A.WP1 A.WND"));
  std::string err;
  ASSERT_EQ(0, dir.Stats("--calm --raw quoted.csv B.WP1 B.WND", &err)) << err;
  auto a = dir.Lines("A.WP1"), b = dir.Lines("B.WP1");
  ASSERT_EQ(16u, a.size());
  EXPECT_TRUE(std::equal(a.begin() + 1, a.end(), b.begin() + 1));
}

TEST(VorkStats, OutputNamesAreChecked) {
  TempDir dir;
  dir.Put("in.csv", Csv(Year()), "\n");
  const std::string input = dir.Text("in.csv");
  const struct {
    const char* args;
    int status;
    const char* said;
  } cases[] = {
      {"in.csv in.csv S.WND", 1,
       "vork-stats: in.csv is the input file: the output needs another name\n"},
      {"in.csv S.WP1 ./in.csv", 1, "vork-stats: ./in.csv is the input file"},
      {"in.csv S.WP1 S.WP1", 1, "STATS_FILE and WIND_FILE are both S.WP1"},
      {"in.csv STATION-2001.WP1 S.WND", 0,
       "vork-stats: warning: STATION-2001.WP1 has 16 characters: a list entry holds 12 (columns "
       "7-18)\n"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(c.status, dir.Stats(std::string("--calm ") + c.args, &err)) << c.args;
    EXPECT_NE(std::string::npos, err.find(c.said)) << c.args << "\n" << err;
    EXPECT_EQ(input, dir.Text("in.csv")) << c.args;
  }
  EXPECT_TRUE(dir.Exists("STATION-2001.WP1"));
}

TEST(VorkStats, WindFileHoldsSpeedsAndDirections) {
  std::vector<std::string> lines = {"date,prcp,tmax,tmin,wind,wind_dir,dew_point"};
  char buf[96];
  for (const Day& x : Year()) {
    // Winds from the west, in July from the south-south-east (157.5 deg).
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f", x.year,
                  x.month, x.day, x.rain, x.tmax, x.tmin, 2.0 + x.month,
                  x.month == 7 ? 157.5 : 275.0, x.month + 0.5);
    lines.push_back(buf);
  }
  TempDir dir;
  dir.Put("in.csv", lines, "\n");
  ASSERT_EQ(0, dir.Stats("--calm in.csv S.WP1 S.WND"));
  const std::vector<std::string> wnd = dir.Lines("S.WND");
  ASSERT_EQ(19u, wnd.size());
  EXPECT_EQ("  3.00", Field(wnd[2], 1));
  EXPECT_EQ(" 14.00", Field(wnd[2], 12));
  for (int j = 1; j <= 16; ++j) {
    const std::string& row = wnd[2 + j];
    EXPECT_EQ(j == 13 ? "100.00" : "  0.00", Field(row, 1)) << "sector " << j;
    EXPECT_EQ(j == 8 ? "100.00" : "  0.00", Field(row, 7)) << "sector " << j;
  }
  EXPECT_EQ("   W", wnd[15].substr(76));
  const std::vector<std::string> wp1 = dir.Lines("S.WP1");
  EXPECT_EQ(" TDP", wp1[14].substr(76)) << "dew points, not fractions";
  EXPECT_EQ("  1.50", Field(wp1[14], 1));
  EXPECT_EQ(" 12.50", Field(wp1[14], 12));
}

// The bundled example keeps the statistics its kept outputs were made
// from: its calibrated rows (TMX to PW/W) come from an earlier
// calibration; every other row, and the wind file, is what vork-stats makes
// of the Seattle record today.
TEST(VorkStats, BundledSeattleStatisticsKeepTheObservedRows) {
  TempDir dir;
  const std::string src = VORK_SOURCE_DIR;
  ASSERT_EQ(0, dir.Stats("'" + src + "/examples/data/seattle-weather-2012-2015.csv' S.WP1 S.WND"));
  EXPECT_EQ(testing_support::ReadFile(src + "/examples/run/SEATTLE.WND"), dir.Text("S.WND"));
  const std::vector<std::string> made = dir.Lines("S.WP1");
  const std::vector<std::string> want =
      testing_support::ReadLines(src + "/examples/run/SEATTLE.WP1");
  ASSERT_EQ(16u, made.size());
  ASSERT_EQ(16u, want.size());
  for (int r : {1, 2, 12, 13, 14, 15, 16}) {
    EXPECT_EQ(want[r - 1], made[r - 1]) << "SEATTLE.WP1 record " << r;
  }
}

}  // namespace
}  // namespace vork::testing_support
