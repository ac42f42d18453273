// vork-stats on daily records as data portals and national services export
// them: every form of the same two years gives the same statistics, missing
// codes are missing values, and what cannot be read stops with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "support/example_run.h"
#include "tool_runner.h"

namespace vork::testing_support {
namespace {

struct Day {
  int year, month, day;
  std::string rain, tmax, tmin, wind;
};

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// 2003-2004 (a leap year): rain on two days of five, some under 1 mm, a
// seasonal temperature and wind; every value with one decimal.
std::vector<Day> TwoYears() {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<Day> days;
  int n = 0;
  char buf[4][16];
  for (int y = 2003; y <= 2004; ++y) {
    for (int m = 1; m <= 12; ++m) {
      const int length = kDays[m - 1] + (m == 2 && Leap(y) ? 1 : 0);
      for (int d = 1; d <= length; ++d, ++n) {
        const int season = m <= 6 ? m : 13 - m;
        std::snprintf(buf[0], sizeof buf[0], "%.1f",
                      n % 5 == 0 ? 0.5 + (n % 7) * 3.1 : n % 5 == 1 ? 0.4 + (n % 3) : 0.0);
        std::snprintf(buf[1], sizeof buf[1], "%.1f", 2.0 * season + (n % 4) - 1.5);
        std::snprintf(buf[2], sizeof buf[2], "%.1f", 2.0 * season - 8.0 - (n % 3));
        std::snprintf(buf[3], sizeof buf[3], "%.1f", 2.0 + (n % 6) * 0.7);
        days.push_back({y, m, d, buf[0], buf[1], buf[2], buf[3]});
      }
    }
  }
  return days;
}

std::string Date(const Day& x, const char* format = "%04d-%02d-%02d") {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, x.year, x.month, x.day);
  return buf;
}

std::vector<std::string> Plain(const std::vector<Day>& days) {
  std::vector<std::string> lines = {"date,precipitation,temp_max,temp_min,wind"};
  for (const Day& x : days) {
    lines.push_back(Date(x) + "," + x.rain + "," + x.tmax + "," + x.tmin + "," + x.wind);
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines, const std::string& eol) {
  std::string text;
  for (const std::string& l : lines) text += l + eol;
  return text;
}

std::string Replace(std::string s, char from, char to) {
  for (char& c : s) c = c == from ? to : c;
  return s;
}

// A national service's export: every field quoted, a name holding a comma,
// flag columns beside the values, a daily mean, a different column order.
std::vector<std::string> NationalService(const std::vector<Day>& days) {
  std::vector<std::string> lines = {
      "\"STATION\",\"NAME\",\"DATE\",\"AWND\",\"AWND_ATTRIBUTES\",\"PRCP\",\"PRCP_ATTRIBUTES\","
      "\"SNOW\",\"SNWD\",\"TAVG\",\"TMIN\",\"TMIN_ATTRIBUTES\",\"TMAX\",\"TMAX_ATTRIBUTES\""};
  for (const Day& x : days) {
    lines.push_back("\"XX000123\",\"HARBOUR POINT, XX\",\"" + Date(x) + "\",\"" + x.wind +
                    "\",\",,W\",\"" + x.rain + "\",\"T,,7,0700\",\"0\",\"0\",\"5.5\",\"" + x.tmin +
                    "\",\",,7\",\"" + x.tmax + "\",\",,7\"");
  }
  return lines;
}

// The export in metric units, as the national service's fixtures are.
std::string Statistics(const TempDir& dir, const std::string& input, std::string* err,
                       const std::string& options = "") {
  if (dir.Stats("--raw " + options + input + " S.WP1 S.WND", err) != 0) return "failed: " + *err;
  std::vector<std::string> wp1 = dir.Lines("S.WP1"), wnd = dir.Lines("S.WND");
  std::string rows;  // all but the header records, which name the input
  for (size_t i = 2; i < wp1.size(); ++i) rows += wp1[i] + "\n";
  for (size_t i = 2; i < wnd.size(); ++i) rows += wnd[i] + "\n";
  return rows;
}

// A national service flags a value that failed its checks in the column
// beside it; such a value is missing, however plausible it looks.
TEST(ExportedRecords, ValuesThatFailedTheSourcesQualityCheckAreMissing) {
  std::vector<Day> days = TwoYears(), without = days;
  without[40].rain = "";
  without[100].tmax = "";
  without[101].tmax = "";
  days[40].rain = "500.0";
  days[100].tmax = days[101].tmax = "59.0";
  std::vector<std::string> flagged = NationalService(days);
  flagged[41].replace(flagged[41].find("\"T,,7,0700\""), 11, "\"T,X,7,0700\"");
  for (size_t line : {101, 102}) {
    flagged[line].replace(flagged[line].rfind("\",,7\""), 5, "\",I,7\"");
  }
  TempDir dir;
  dir.PutText("without.csv", Join(Plain(without), "\n"));
  dir.PutText("flagged.csv", Join(flagged, "\n"));
  std::string err;
  const std::string expected = Statistics(dir, "without.csv", &err);
  ASSERT_NE(std::string::npos, expected.find("PRCP")) << expected;
  EXPECT_EQ(expected, Statistics(dir, "flagged.csv", &err, "--units metric "));
  for (const char* said : {"line 42: PRCP 500.0 failed the source's quality check (flag X in "
                           "PRCP_ATTRIBUTES); taken as missing",
                           "line 103: TMAX 59.0 failed the source's quality check (flag I in "
                           "TMAX_ATTRIBUTES); taken as missing"}) {
    EXPECT_NE(std::string::npos, err.find(said)) << said << "\n" << err;
  }
}

TEST(ExportedRecords, EveryFormOfTheSameDaysGivesTheSameStatistics) {
  const std::vector<Day> days = TwoYears();
  const std::vector<std::string> plain = Plain(days);
  std::vector<std::string> reversed = {plain[0]};
  reversed.insert(reversed.end(), plain.rbegin(), plain.rend() - 1);
  std::vector<std::string> repeated = plain;  // March 2003 again after April
  repeated.insert(repeated.begin() + 121, plain.begin() + 60, plain.begin() + 91);
  std::vector<std::string> padded;
  for (const std::string& l : plain) {
    std::string p = "  ";
    for (char c : l) p += c == ',' ? std::string(" \t, ") : std::string(1, c);
    padded.push_back(p + " \t");
  }
  std::vector<std::string> semicolons, tabs, blanks, yyyymmdd, slashes;
  std::vector<std::string> extra = {plain[0] + ",weather,"}, quoted_semicolons;
  for (size_t i = 0; i < plain.size(); ++i) {
    // Decimal commas where the semicolon separates the fields.
    semicolons.push_back(Replace(Replace(plain[i], ',', ';'), '.', ','));
    tabs.push_back(Replace(plain[i], ',', '\t'));
    blanks.push_back(Replace(plain[i], ',', ' ') + "  ");
    // Every field quoted, and a comma in the quotes of line 1 too.
    std::string q = "\"" + Replace(Replace(plain[i], ',', ';'), '.', ',') + "\"";
    for (size_t at = q.find(';'); at != std::string::npos; at = q.find(';', at + 3)) {
      q.replace(at, 1, "\";\"");
    }
    quoted_semicolons.push_back(q + (i == 0 ? ";\"name, place\"" : ";\"Harbour, North\""));
    if (i == 0) {
      yyyymmdd.push_back(plain[0]);
      slashes.push_back(plain[0]);
      continue;
    }
    yyyymmdd.push_back(Date(days[i - 1], "%04d%02d%02d") + plain[i].substr(10));
    slashes.push_back(Date(days[i - 1], "%04d/%02d/%02d") + plain[i].substr(10));
    extra.push_back(plain[i] + ",\"rain, then sun\",");
  }
  const struct {
    const char* name;
    std::string text;
    const char* options = "";
  } cases[] = {
      {"utf8-mark-crlf.csv", "\xEF\xBB\xBF" + Join(plain, "\r\n")},
      {"lone-cr.csv", Join(plain, "\r")},
      {"no-last-newline.csv", Join(plain, "\n").substr(0, Join(plain, "\n").size() - 1)},
      {"blank-lines-after.csv", Join(plain, "\n") + "\n \n\t\n"},
      {"padded.csv", Join(padded, "\n")},
      {"semicolons.csv", Join(semicolons, "\n")},
      {"tabs.tsv", Join(tabs, "\n")},
      {"blanks.txt", Join(blanks, "\n")},
      {"quoted-semicolons.csv", Join(quoted_semicolons, "\n")},
      {"yyyymmdd.csv", Join(yyyymmdd, "\n")},
      {"slashes.csv", Join(slashes, "\n")},
      {"newest-first.csv", Join(reversed, "\n")},
      {"month-twice.csv", Join(repeated, "\n")},
      {"extra-columns.csv", Join(extra, "\n")},
      {"national.csv", Join(NationalService(days), "\r\n"), "--units metric "},
  };
  TempDir dir;
  dir.PutText("plain.csv", Join(plain, "\n"));
  std::string err;
  const std::string expected = Statistics(dir, "plain.csv", &err);
  ASSERT_NE(std::string::npos, expected.find("WSPD")) << expected;
  for (const auto& c : cases) {
    dir.PutText(c.name, c.text);
    EXPECT_EQ(expected, Statistics(dir, c.name, &err, c.options)) << c.name;
  }
  // Only what the form itself explains is said.
  const struct {
    const char* name;
    const char* said;
  } notes[] = {
      {"newest-first.csv", "line 3: date 2004-12-30 comes after 2004-12-31: the records were put "
                           "in date order"},
      {"month-twice.csv", "31 day(s) given twice with the same values, taken once (line 122 "
                          "repeats line 61)"},
  };
  for (const auto& n : notes) {
    Statistics(dir, n.name, &err);
    EXPECT_NE(std::string::npos, err.find(n.said)) << n.name << "\n" << err;
  }
  Statistics(dir, "national.csv", &err, "--units metric ");
  EXPECT_EQ(std::string::npos, err.find("no wind speed")) << "AWND is the wind\n" << err;
}

// A missing-value code is a missing value, whatever the column; a trace of
// rain is a dry day; the rest of the line is kept.
TEST(ExportedRecords, MissingCodesAreMissingValues) {
  const std::vector<Day> days = TwoYears();
  TempDir dir;
  std::string err;
  auto with = [&](const std::string& code, int column, std::vector<Day> d) {
    for (size_t i = 3; i < d.size(); i += 11) {
      std::string* field[] = {&d[i].rain, &d[i].tmax, &d[i].tmin, &d[i].wind};
      *field[column] = code;
    }
    return Join(Plain(d), "\n");
  };
  const char* const kColumns[] = {"precipitation", "temp_max", "temp_min", "wind"};
  for (int column = 0; column < 4; ++column) {
    dir.PutText("empty.csv", with("", column, days));
    const std::string expected = Statistics(dir, "empty.csv", &err);
    for (const char* code : {"M", "NA", "NaN", "-nan", "-9999", "-99.9", "999.9", "missing"}) {
      dir.PutText("coded.csv", with(code, column, days));
      EXPECT_EQ(expected, Statistics(dir, "coded.csv", &err)) << kColumns[column] << " " << code;
    }
  }
  dir.PutText("zero.csv", with("0.0", 0, days));
  const std::string dry = Statistics(dir, "zero.csv", &err);
  for (const char* trace : {"T", "tr", "Trace"}) {
    dir.PutText("trace.csv", with(trace, 0, days));
    EXPECT_EQ(dry, Statistics(dir, "trace.csv", &err)) << trace;
  }
  // Sixty-seven lines of -9999: three named, the rest counted.
  dir.PutText("coded.csv", with("-9999", 3, days));
  Statistics(dir, "coded.csv", &err);
  EXPECT_NE(std::string::npos, err.find("line 5: wind -9999 is out of range; taken as missing"))
      << err;
  EXPECT_NE(std::string::npos, err.find("64 more line(s) where wind is out of range (67 in all)"))
      << err;
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 8) << err;
}

// What cannot be read stops with one line naming why and writes nothing;
// what can be read but looks wrong is said and written.
TEST(ExportedRecords, InputsThatCannotBeReadStopWithOneLine) {
  const std::vector<Day> days = TwoYears();
  const std::vector<std::string> plain = Plain(days);
  std::vector<std::string> two_stations = NationalService(days);
  two_stations[400].replace(1, 8, "XX000999");
  std::vector<std::string> conflict = plain;
  conflict.push_back(plain[100].substr(0, 11) + "9.9,1.0,0.0,1.0");
  std::vector<std::string> mean_only = {"DATE,PRCP,TAVG"}, day_first = {plain[0]};
  std::vector<std::string> by_element = {"ID,DATE,ELEMENT,DATA_VALUE,M_FLAG,Q_FLAG,S_FLAG"};
  for (size_t i = 1; i < plain.size(); ++i) {
    mean_only.push_back(Date(days[i - 1]) + ",0.0,5.0");
    for (const char* element : {"PRCP", "TMAX", "TMIN"}) {
      by_element.push_back("XX000123," + Date(days[i - 1], "%04d%02d%02d") + "," + element +
                           ",12,,,W");
    }
    const Day& x = days[i - 1];
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", x.day, x.month, x.year);
    day_first.push_back(date + plain[i].substr(10));
  }
  const std::vector<std::string> half_year(plain.begin(), plain.begin() + 183);
  std::string utf16 = "\xFF\xFE";
  for (char c : Join(plain, "\r\n")) utf16 += std::string(1, c) + '\0';
  std::vector<Day> kmh = days;
  for (Day& x : kmh) x.wind = std::to_string(std::stof(x.wind) * 3.6f);
  std::vector<std::string> percent = {plain[0] + ",rh"};
  for (size_t i = 1; i < plain.size(); ++i) percent.push_back(plain[i] + ",81");
  std::vector<std::string> leap_day = plain;
  leap_day.insert(leap_day.begin() + 60, "2003-02-29,0.0,5.0,1.0,2.0");
  // A portal's hourly export: its "time" is the date and the hour.
  std::vector<std::string> hourly = {"time,precipitation,temp_max,temp_min,wind"};
  for (size_t i = 1; i < plain.size(); ++i) {
    hourly.push_back(plain[i].substr(0, 10) + "T00:00" + plain[i].substr(10));
  }
  const struct {
    const char* name;
    std::string text;
    int status;
    const char* said;  // the last line, or a note when the files are written
    const char* options = "";
  } cases[] = {
      {"two.csv", Join(two_stations, "\n"), 1,
       "two.csv holds more than one station: XX000123 on line 2, XX000999 on line 401; give "
       "vork-stats one station's records",
       "--units metric "},
      {"conflict.csv", Join(conflict, "\n"), 1,
       "conflict.csv: line 733 gives 2003-04-10 other values than line 101: which one holds "
       "cannot be told; keep one"},
      {"mean.csv", Join(mean_only, "\n"), 1,
       "names no column for maximum temperature (temp_max or tmax); a daily mean temperature "
       "(TAVG) is not enough: the program needs the daily maximum and minimum"},
      {"element.csv", Join(by_element, "\n"), 1,
       "element.csv: the header line (line 1) names no column for precipitation (precipitation, "
       "prcp or rain); the file has a line per variable (ELEMENT): vork-stats needs a line per "
       "day with a column for each, in mm and deg C"},
      {"short.csv", Join(half_year, "\n"), 1,
       "July, August, September, October, November, December have too few days with "
       "temperatures and precipitation: the program cannot estimate them; the record, "
       "2003-01-01 to 2003-07-01, covers 182 days: at least a whole year is needed"},
      {"dmy.csv", Join(day_first, "\n"), 1,
       "(likely cause: dates must be YYYY-MM-DD (or YYYYMMDD, YYYY/MM/DD))"},
      {"utf16.csv", utf16, 1, "utf16.csv is UTF-16 text (\"Unicode text\"): save it as CSV in "
                              "UTF-8"},
      {"kmh.csv", Join(Plain(kmh), "\n"), 0,
       "wind speeds look like km/h or knots (mean 13.49): vork-stats reads m/s"},
      {"percent.csv", Join(percent, "\n"), 0,
       "humidity looks like percent (731 values from 1 to 100, taken as missing): vork-stats "
       "reads a fraction (0-1)"},
      {"hourly.csv", Join(hourly, "\n"), 1,
       "(likely cause: dates must be YYYY-MM-DD (or YYYYMMDD, YYYY/MM/DD))"},
      {"leap.csv", Join(leap_day, "\n"), 0,
       "line 61: cannot read \"2003-02-29\" as a date: 2003 is not a leap year; line skipped"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    dir.PutText(c.name, c.text);
    std::string err;
    EXPECT_EQ(c.status, dir.Stats(c.options + std::string(c.name) + " S.WP1 S.WND", &err))
        << c.name;
    EXPECT_NE(std::string::npos, err.find(c.said)) << c.name << "\n" << err;
    EXPECT_EQ(c.status == 0, dir.Exists("S.WP1") && dir.Exists("S.WND")) << c.name;
    if (c.status != 0) {
      EXPECT_EQ(err.size() - 1, err.find('\n', err.rfind(c.said))) << "last line\n" << err;
    }
    std::remove(dir.File("S.WP1").c_str());
    std::remove(dir.File("S.WND").c_str());
  }
  std::string err;
  EXPECT_EQ(1, dir.Stats("--raw dmy.csv S.WP1 S.WND", &err));
  EXPECT_NE(std::string::npos,
            err.find("line 2: cannot read \"01/01/2003\" as a date: day and month before the "
                     "year cannot be told apart; write dates as YYYY-MM-DD"))
      << err;
}

std::vector<std::string> WithHeader(std::vector<std::string> lines, const std::string& header) {
  lines[0] = header;
  return lines;
}

// Column names as portals and spreadsheets write them, the unit after the
// name: read as the plain names when the unit is the one vork-stats reads.
TEST(ExportedRecords, ColumnNamesWithTheirUnitReadAsThePlainNames) {
  const std::vector<Day> days = TwoYears();
  const std::vector<std::string> plain = Plain(days);
  // The inches column first, the millimetres after: the one in mm is read.
  std::vector<std::string> both = {"date,Precipitation (in),temp_max,temp_min,wind,"
                                   "Precipitation (mm)"};
  // Humidity as a fraction, and the same in percent under a "%" name.
  std::vector<std::string> fraction = {plain[0] + ",humidity"}, percent = {plain[0] + ",RH"};
  for (size_t i = 1; i < plain.size(); ++i) {
    const Day& x = days[i - 1];
    both.push_back(Date(x) + ",0.04," + x.tmax + "," + x.tmin + "," + x.wind + "," + x.rain);
    const int tenths = 300 + static_cast<int>(i * 37 % 690);  // 30.0 % to 98.9 %
    char f[16], p[16];
    std::snprintf(f, sizeof f, ",0.%03d", tenths);
    std::snprintf(p, sizeof p, ",%d.%d", tenths / 10, tenths % 10);
    fraction.push_back(plain[i] + f);
    percent.push_back(plain[i] + p);
  }
  const struct {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"parentheses.csv", WithHeader(plain, "Date,Precipitation (mm),Max Temperature (°C),"
                                            "Min Temperature (°C),Wind (m/s)")},
      {"brackets.csv", WithHeader(plain, "date,precipitation [mm],temp_max [C],"
                                         "temp_min [deg C],wind_speed [m s-1]")},
      {"suffixes.csv", WithHeader(plain, "date,precipitation_mm,temp_max_degC,"
                                         "temp_min_celsius,wind_speed_m_s")},
      {"service.csv", WithHeader(plain, "DATE (YYYY-MM-DD),PRCP (mm/day),TMAX (degC),"
                                        "TMIN (\xE2\x84\x83),AWND (mps)")},
      {"long-names.csv", WithHeader(plain, "Date,Rainfall (kg m-2),Maximum air temperature "
                                           "(\xC2\xBA" "C),minimum.temperature..degrees.C.,"
                                           "Mean wind speed (m/sec)")},
      {"portal.csv", WithHeader(plain, "date,precipitation_sum (mm),temperature_2m_max (°C),"
                                       "temperature_2m_min (°C),wind_speed_10m_mean (m/s)")},
      {"latin1.csv", WithHeader(plain, "date,rain (mm),tmax (\xB0" "C),tmin (\xB0" "C),wind")},
      {"both.csv", both},
  };
  TempDir dir;
  dir.PutText("plain.csv", Join(plain, "\n"));
  std::string err;
  const std::string expected = Statistics(dir, "plain.csv", &err);
  for (const auto& c : cases) {
    dir.PutText(c.name, Join(c.lines, "\n"));
    EXPECT_EQ(expected, Statistics(dir, c.name, &err)) << c.name << "\n" << err;
  }
  // Without its unit the portal's wind may be km/h: no wind column then.
  dir.PutText("bare.csv", Join(WithHeader(plain, "date,precipitation_sum,temperature_2m_max,"
                                                 "temperature_2m_min,wind_speed_10m_mean"), "\n"));
  Statistics(dir, "bare.csv", &err);
  EXPECT_NE(std::string::npos, err.find("no wind speed")) << err;
  dir.PutText("fraction.csv", Join(fraction, "\n"));
  const std::string humidity = Statistics(dir, "fraction.csv", &err);
  ASSERT_NE(std::string::npos, humidity.find("RH")) << humidity;
  for (const char* name : {"RH (%)", "humidity_pct", "Relative Humidity [percent]"}) {
    dir.PutText("percent.csv", Join(WithHeader(percent, plain[0] + "," + name), "\n"));
    EXPECT_EQ(humidity, Statistics(dir, "percent.csv", &err)) << name << "\n" << err;
    // Converted with one note, and not taken for percent in a fraction column.
    EXPECT_EQ("vork-stats: " + std::string(name) + ": converted from percent to a fraction\n",
              err);
  }
}

// A column in a unit vork-stats does not read stops it, naming the column,
// its unit and the unit needed; nothing is written.
TEST(ExportedRecords, ColumnsInOtherUnitsStopWithOneLine) {
  const std::vector<std::string> plain = Plain(TwoYears());
  const std::string rest = ",temp_max,temp_min,wind";
  const struct {
    std::string header;
    const char* said;
  } cases[] = {
      {"Station: HARBOUR POINT\ndate,Precipitation (mm/h)" + rest,  // a line above the header
       "the header line (line 2) gives column \"Precipitation (mm/h)\" in \"mm/h\": vork-stats "
       "reads precipitation in mm; convert the values first"},
      {"date,Precipitation (total)" + rest, "in \"total\": vork-stats reads precipitation in mm"},
      {"date,rain,Max Temperature (\xC2\xB0" "R),temp_min,wind",
       "column \"Max Temperature (\xC2\xB0" "R)\" in \"\xC2\xB0" "R\": vork-stats reads temp_max "
       "in deg C"},
      {"date,rain,temp_max,temp_min,Wind (Beaufort)", "in \"Beaufort\": vork-stats reads wind in m/s"},
      // A daily value in W/m2 may be the mean of the day or of its daylight.
      {"date,rain,temp_max,temp_min,wind,Solar radiation (W/m2)",
       "in \"W/m2\": vork-stats reads radiation in MJ/m2 (or langleys)"},
      {"date,rain,temp_max,temp_min,wind,humidity (g/kg)",
       "in \"g/kg\": vork-stats reads humidity in a fraction (0-1) or %"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::vector<std::string> lines = WithHeader(plain, c.header);
    if (std::count(c.header.begin(), c.header.end(), ',') > 4) {
      for (size_t i = 1; i < lines.size(); ++i) lines[i] += ",12.0";
    }
    dir.PutText("units.csv", Join(lines, "\n"));
    std::string err;
    EXPECT_EQ(1, dir.Stats("units.csv S.WP1 S.WND", &err)) << c.header;
    EXPECT_NE(std::string::npos, err.find(c.said)) << c.header << "\n" << err;
    EXPECT_EQ(err.size() - 1, err.find('\n', err.rfind(c.said))) << "last line\n" << err;
    EXPECT_FALSE(dir.Exists("S.WP1") || dir.Exists("S.WND")) << c.header;
  }
}

// Values in units the header names, written from the plain file's days.
// Where the other unit is a decimal multiple (deg F, K, km/h, cm, m,
// tenths of mm, J/cm2, kJ/m2, J/m2) the value is written exactly, from the
// tenths; elsewhere (inches, mph, knots, ft/s, kWh/m2, Wh/m2) with 17
// digits. Either way converting back in double lands within a few units of
// the last place of the double nearest the plain decimal, far closer than
// any halfway point between two floats is to a decimal of one place, so
// the rows compare exactly.
int64_t Tenths(const std::string& v) { return std::llround(std::stod(v) * 10.0); }
std::string Fixed(int64_t scaled, int places) {
  std::string digits = std::to_string(scaled < 0 ? -scaled : scaled);
  if (digits.size() <= static_cast<size_t>(places)) {
    digits.insert(0, places + 1 - digits.size(), '0');
  }
  if (places > 0) digits.insert(digits.size() - places, ".");
  return (scaled < 0 ? "-" : "") + digits;
}
std::string Digits17(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}
using Unit = std::string (*)(const std::string&);
std::string Same(const std::string& v) { return v; }
std::string Fahrenheit(const std::string& v) { return Fixed(Tenths(v) * 18 + 3200, 2); }
std::string Kelvin(const std::string& v) { return Fixed(Tenths(v) * 10 + 27315, 2); }
std::string KilometresPerHour(const std::string& v) { return Fixed(Tenths(v) * 36, 2); }
std::string Centimetres(const std::string& v) { return Fixed(Tenths(v), 2); }
std::string Metres(const std::string& v) { return Fixed(Tenths(v), 4); }
std::string TenthsOfMm(const std::string& v) { return Fixed(Tenths(v), 0); }
std::string JoulesPerCm2(const std::string& v) { return Fixed(Tenths(v) * 10, 0); }
std::string KilojoulesPerM2(const std::string& v) { return Fixed(Tenths(v) * 100, 0); }
std::string JoulesPerM2(const std::string& v) { return Fixed(Tenths(v) * 100000, 0); }
std::string Inches(const std::string& v) { return Digits17(std::stod(v) / 25.4); }
std::string MilesPerHour(const std::string& v) { return Digits17(std::stod(v) / 0.44704); }
std::string Knots(const std::string& v) { return Digits17(std::stod(v) * 3600.0 / 1852.0); }
std::string FeetPerSecond(const std::string& v) { return Digits17(std::stod(v) / 0.3048); }
std::string KilowattHours(const std::string& v) { return Digits17(std::stod(v) / 3.6); }
std::string WattHours(const std::string& v) { return Digits17(std::stod(v) / 0.0036); }

enum Field { kRainField, kTmaxField, kTminField, kWindField, kRadField, kClockField };
struct Column {
  Field field;
  Unit unit;
};

// The two years with a radiation column (MJ/m2), under `header`, the
// columns in the given order after the date.
std::vector<std::string> Written(const std::vector<Day>& days, const std::string& header,
                                 const std::vector<Column>& columns) {
  std::vector<std::string> lines = {header};
  for (size_t i = 0; i < days.size(); ++i) {
    const Day& x = days[i];
    const std::string rad = Fixed(30 + static_cast<int64_t>(i % 25) * 11, 1);
    const std::string* value[] = {&x.rain, &x.tmax, &x.tmin, &x.wind, &rad};
    std::string line = Date(x);
    for (const Column& c : columns) {
      line += "," + (c.field == kClockField ? std::string("07:00") : c.unit(*value[c.field]));
    }
    lines.push_back(line);
  }
  return lines;
}

// Directions in radians, as vork-export writes them, give the wind file of
// the same directions in degrees (none on a sector's edge).
TEST(ExportedRecords, WindDirectionsInRadiansAreConverted) {
  const std::vector<std::string> plain = Plain(TwoYears());
  std::vector<std::string> degrees = WithHeader(plain, plain[0] + ",wind_dir");
  std::vector<std::string> radians = WithHeader(plain, plain[0] + ",wind_dir_rad");
  for (size_t i = 1; i < degrees.size(); ++i) {
    const int32_t deg = static_cast<int32_t>((i * 37) % 360);
    degrees[i] += "," + std::to_string(deg);
    radians[i] += "," + Digits17(deg * std::numbers::pi / 180.0);
  }
  TempDir dir;
  dir.PutText("degrees.csv", Join(degrees, "\n"));
  dir.PutText("radians.csv", Join(radians, "\n"));
  dir.PutText("none.csv", Join(plain, "\n"));
  std::string err;
  const std::string expected = Statistics(dir, "degrees.csv", &err);
  ASSERT_NE(Statistics(dir, "none.csv", &err), expected);  // the directions are read
  EXPECT_EQ(expected, Statistics(dir, "radians.csv", &err)) << err;
  EXPECT_NE(std::string::npos,
            err.find("vork-stats: wind_dir_rad: converted from radians to degrees\n")) << err;
}

// A header naming a unit vork-stats converts gives the rows of the same
// days in the units it reads, with one note per converted column and none
// of the warnings that guess units from values.
TEST(ExportedRecords, ValuesInTheUnitTheHeaderNamesAreConverted) {
  const std::vector<Day> days = TwoYears();
  const std::vector<Column> plain_columns = {{kRainField, Same}, {kTmaxField, Same},
                                             {kTminField, Same}, {kWindField, Same},
                                             {kRadField, Same}};
  const std::string plain_header = "date,precipitation,temp_max,temp_min,wind,radiation";
  const struct {
    const char* name;
    std::string preamble, header;
    std::vector<Column> columns;
    int converted;
    const char* note;  // one of them, exactly
  } cases[] = {
      {"f-in-kmh.csv", "", "Date,Precipitation (in),TMAX (\xC2\xB0" "F),TMIN (\xC2\xB0" "F),"
       "Wind (km/h),radiation",
       {{kRainField, Inches}, {kTmaxField, Fahrenheit}, {kTminField, Fahrenheit},
        {kWindField, KilometresPerHour}, {kRadField, Same}},
       4, "TMAX (\xC2\xB0" "F): converted from deg F to deg C"},
      {"k-cm-mph-kwh.csv", "", "date,precipitation_cm,temp_max [K],temp_min (kelvin),"
       "wind_speed_mph,Solar radiation (kWh/m2/day)",
       {{kRainField, Centimetres}, {kTmaxField, Kelvin}, {kTminField, Kelvin},
        {kWindField, MilesPerHour}, {kRadField, KilowattHours}},
       5, "wind_speed_mph: converted from mph to m/s"},
      {"m-knots-jcm2.csv", "", "date,rain (m),tmax (degF),tmin (fahrenheit),Wind (knots),"
       "radiation (J/cm\xC2\xB2)",
       {{kRainField, Metres}, {kTmaxField, Fahrenheit}, {kTminField, Fahrenheit},
        {kWindField, Knots}, {kRadField, JoulesPerCm2}},
       5, "radiation (J/cm\xC2\xB2): converted from J/cm2 to MJ/m2"},
      {"tenths-kt-kj.csv", "", "DATE,PRCP (tenths of mm),TMAX (C),TMIN (C),AWND (kt),"
       "srad (kJ/m2)",
       {{kRainField, TenthsOfMm}, {kTmaxField, Same}, {kTminField, Same},
        {kWindField, Knots}, {kRadField, KilojoulesPerM2}},
       3, "PRCP (tenths of mm): converted from tenths of mm to mm"},
      {"inches-fts-wh.csv", "", "date,precipitation (inches),temp_max,temp_min,wind (ft/s),"
       "radiation (Wh/m2)",
       {{kRainField, Inches}, {kTmaxField, Same}, {kTminField, Same},
        {kWindField, FeetPerSecond}, {kRadField, WattHours}},
       3, "wind (ft/s): converted from ft/s to m/s"},
      // The portal's daily export in its imperial units.
      {"portal-imperial.csv", "", "time,temperature_2m_max (\xC2\xB0" "F),temperature_2m_min "
       "(\xC2\xB0" "F),precipitation_sum (inch),wind_speed_10m_mean (mp/h),"
       "shortwave_radiation_sum (J/m\xC2\xB2)",
       {{kTmaxField, Fahrenheit}, {kTminField, Fahrenheit}, {kRainField, Inches},
        {kWindField, MilesPerHour}, {kRadField, JoulesPerM2}},
       5, "precipitation_sum (inch): converted from inches to mm"},
      // ... and as it comes by default: coordinates above, "time", km/h.
      {"portal.csv",
       "latitude,longitude,elevation,utc_offset_seconds,timezone,timezone_abbreviation\n"
       "47.61,-122.33,56.0,0,GMT,GMT\n\n",
       "time,temperature_2m_max (\xC2\xB0" "C),temperature_2m_min (\xC2\xB0" "C),"
       "precipitation_sum (mm),wind_speed_10m_mean (km/h),shortwave_radiation_sum (MJ/m\xC2\xB2)",
       {{kTmaxField, Same}, {kTminField, Same}, {kRainField, Same},
        {kWindField, KilometresPerHour}, {kRadField, Same}},
       1, "wind_speed_10m_mean (km/h): converted from km/h to m/s"},
      // A clock time beside the date is no date.
      {"clock.csv", "", "date,time,precipitation,temp_max,temp_min,wind,radiation",
       {{kClockField, Same}, {kRainField, Same}, {kTmaxField, Same}, {kTminField, Same},
        {kWindField, Same}, {kRadField, Same}},
       0, ""},
  };
  TempDir dir;
  dir.PutText("plain.csv", Join(Written(days, plain_header, plain_columns), "\n"));
  std::string err;
  const std::string expected = Statistics(dir, "plain.csv", &err);
  ASSERT_NE(std::string::npos, expected.find("RAD")) << expected;
  for (const auto& c : cases) {
    dir.PutText(c.name, c.preamble + Join(Written(days, c.header, c.columns), "\n"));
    EXPECT_EQ(expected, Statistics(dir, c.name, &err)) << c.name << "\n" << err;
    size_t notes = 0;
    for (size_t at = err.find(": converted from "); at != std::string::npos;
         at = err.find(": converted from ", at + 1)) {
      ++notes;
    }
    EXPECT_EQ(static_cast<size_t>(c.converted), notes) << c.name << "\n" << err;
    if (c.converted > 0) {
      EXPECT_NE(std::string::npos, err.find("vork-stats: " + std::string(c.note) + "\n"))
          << c.name << "\n" << err;
    }
    EXPECT_EQ(std::string::npos, err.find("look")) << c.name << "\n" << err;
  }
  Statistics(dir, "portal.csv", &err);
  EXPECT_NE(std::string::npos, err.find("lines 1-3 above the header (line 4) skipped")) << err;
  // A windy station: its km/h are converted without a word; the same m/s
  // under a bare name still look like km/h.
  std::vector<Day> windy = days;
  for (Day& x : windy) x.wind = Fixed(Tenths(x.wind) * 4, 1);
  dir.PutText("windy.csv", Join(Written(windy, plain_header, plain_columns), "\n"));
  const std::string windy_rows = Statistics(dir, "windy.csv", &err);
  EXPECT_NE(std::string::npos, err.find("wind speeds look like km/h or knots")) << err;
  std::vector<Column> kmh = plain_columns;
  kmh[3].unit = KilometresPerHour;
  dir.PutText("windy-kmh.csv", Join(Written(windy, "date,precipitation,temp_max,temp_min,"
                                                   "wind (km/h),radiation", kmh), "\n"));
  EXPECT_EQ(windy_rows, Statistics(dir, "windy-kmh.csv", &err));
  EXPECT_EQ("vork-stats: wind (km/h): converted from km/h to m/s\n", err);
}

// Title, station and comment lines above the header are skipped with one
// note; every line keeps its number in the file; a file whose first line
// has no separator and no header below it is still the fixed layout.
TEST(ExportedRecords, HeaderUnderTitleOrCommentLines) {
  const std::vector<Day> days = TwoYears();
  const std::vector<std::string> plain = Plain(days);
  const std::string body = Join(plain, "\n");
  std::string nineteen, twenty;
  for (int i = 1; i <= 20; ++i) (i < 20 ? nineteen : twenty) += "# note " + std::to_string(i) +
                                                                 ", kept as written\n";
  twenty = nineteen + twenty;
  std::vector<std::string> semicolons;
  for (const std::string& l : plain) semicolons.push_back(Replace(l, ',', ';'));
  std::vector<std::string> bad_date = plain;
  bad_date[5] = "2003/13/05" + plain[5].substr(10);
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"station.csv", "Station: HARBOUR POINT\nLatitude: 47.6\n" + body,
       "lines 1-2 above the header (line 3) skipped"},
      {"comments.csv", "# Daily data, station XX000123\n#\n# units: mm, deg C, m/s\n" + body,
       "lines 1-3 above the header (line 4) skipped"},
      {"title-blank.csv", "\"Daily weather at Harbour Point, 2003-2004\"\n\n" + body,
       "lines 1-2 above the header (line 3) skipped"},
      {"semicolons.csv", "Harbour Point, XX\n" + Join(semicolons, "\n"),
       "line 1 above the header (line 2) skipped"},
      {"nineteen.csv", nineteen + body, "lines 1-19 above the header (line 20) skipped"},
  };
  TempDir dir;
  dir.PutText("plain.csv", body);
  std::string err;
  const std::string expected = Statistics(dir, "plain.csv", &err);
  for (const auto& c : cases) {
    dir.PutText(c.name, c.text);
    EXPECT_EQ(expected, Statistics(dir, c.name, &err)) << c.name << "\n" << err;
    EXPECT_NE(std::string::npos, err.find("vork-stats: " + std::string(c.said) + "\n"))
        << c.name << "\n" << err;
  }
  dir.PutText("bad-date.csv", "Harbour Point\n# daily\n" + Join(bad_date, "\n"));
  Statistics(dir, "bad-date.csv", &err);
  EXPECT_NE(std::string::npos, err.find("line 8: cannot read \"2003/13/05\" as a date")) << err;
  dir.PutText("twenty.csv", twenty + body);
  EXPECT_EQ(1, dir.Stats("twenty.csv S.WP1 S.WND", &err));
  EXPECT_NE(std::string::npos,
            err.find("twenty.csv: the header line (line 1) names no column for date, nor does "
                     "any line up to line 20 name a date and a precipitation column\n"))
      << err;
  // The observed daily layout under a title line: the same as without it.
  std::string fixed;
  for (const Day& x : days) {
    char line[80];
    std::snprintf(line, sizeof line, "  %4d%4d%4d%6.1f%6s%6s%6s%6.1f%6s\n", x.year, x.month,
                  x.day, 0.0, x.tmax.c_str(), x.tmin.c_str(), x.rain.c_str(), 0.0,
                  x.wind.c_str());
    fixed += line;
  }
  dir.PutText("fixed.txt", fixed);
  const std::string observed = Statistics(dir, "fixed.txt", &err);
  ASSERT_NE(std::string::npos, observed.find("WSPD")) << observed;
  dir.PutText("titled.txt", "Observed daily weather of Harbour Point\n" + fixed);
  EXPECT_EQ(observed, Statistics(dir, "titled.txt", &err));
  EXPECT_NE(std::string::npos, err.find("line 1: cannot read the record")) << err;
}

// An integer of hundredths, thousandths, ... as a decimal text.
std::string Decimal(long scaled, int decimals) {
  const long unit = decimals == 2 ? 100 : decimals == 3 ? 1000 : 1000000;
  const long whole = std::labs(scaled) / unit, part = std::labs(scaled) % unit;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%ld.%0*ld", scaled < 0 ? "-" : "", whole, decimals, part);
  return buf;
}

// The two years in both unit systems of the national service's export,
// each value of one an exact decimal of the other: temperatures of one
// decimal in deg C (two in deg F), rain in hundredths of an inch (thousandths
// of mm), wind in tenths of mph (millionths of m/s).
void BothUnitSystems(std::vector<Day>* metric, std::vector<Day>* standard) {
  for (const Day& x : TwoYears()) {
    const long rain = std::lround(std::stod(x.rain) / 0.254);  // hundredths of an inch
    const long tmax = std::lround(std::stod(x.tmax) * 10),
               tmin = std::lround(std::stod(x.tmin) * 10);
    const long wind = std::lround(std::stod(x.wind) / 0.44704 * 10);  // tenths of mph
    metric->push_back({x.year, x.month, x.day, Decimal(rain * 254, 3), Decimal(tmax * 10, 2),
                       Decimal(tmin * 10, 2), Decimal(wind * 44704, 6)});
    standard->push_back({x.year, x.month, x.day, Decimal(rain, 2), Decimal(3200 + 18 * tmax, 2),
                         Decimal(3200 + 18 * tmin, 2), Decimal(wind * 10, 2)});
  }
}

// Nothing in a national service's export says its units: without --units it
// is refused, whichever they are (its standard temperatures of a cool
// station pass every range check as deg C); with it, both give the
// statistics of the same days in the units read.
TEST(ExportedRecords, NationalExportNeedsItsUnitSystem) {
  std::vector<Day> metric, standard;
  BothUnitSystems(&metric, &standard);
  TempDir dir;
  dir.PutText("plain.csv", Join(Plain(metric), "\n"));
  dir.PutText("metric.csv", Join(NationalService(metric), "\n"));
  dir.PutText("standard.csv", Join(NationalService(standard), "\n"));
  dir.PutText("fixed.txt", "  2003   1   1  10.0   5.0   1.0   0.0  0.70   3.0   0.0\n");
  std::string err;
  const std::string expected = Statistics(dir, "plain.csv", &err);
  ASSERT_NE(std::string::npos, expected.find("WSPD")) << expected;
  EXPECT_EQ(expected, Statistics(dir, "metric.csv", &err, "--units metric "));
  EXPECT_EQ(expected, Statistics(dir, "standard.csv", &err, "--units standard "));
  for (const char* note : {"AWND: converted from mph to m/s (--units standard)",
                           "PRCP: converted from inches to mm (--units standard)",
                           "TMIN: converted from deg F to deg C (--units standard)",
                           "TMAX: converted from deg F to deg C (--units standard)"}) {
    const size_t at = err.find(note);
    EXPECT_NE(std::string::npos, at) << note << "\n" << err;
    EXPECT_EQ(std::string::npos, err.find(note, at + 1)) << "once: " << note;
  }
  const struct {
    const char* args;
    const char* said;  // the one line
  } refused[] = {
      {"metric.csv",
       "metric.csv: a NOAA Climate Data Online export does not say its units, and "
       "its columns AWND, PRCP, TMIN, TMAX are mm, deg C and m/s in its metric form "
       "but inches, deg F and mph in its standard form; give --units metric or "
       "--units standard as chosen when the data were ordered (the order's units "
       "setting, Metric or Standard), or name the units in the header (\"TMAX "
       "(degF)\")"},
      {"standard.csv", "standard.csv: a NOAA Climate Data Online export does not say its units"},
      {"--units imperial standard.csv", "--units needs metric or standard, not imperial"},
      {"--units standard fixed.txt",
       "fixed.txt is in the observed daily layout, whose units "
       "are fixed (mm, deg C, m/s): --units standard is for CSV "
       "exports"},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(1, dir.Stats(std::string(r.args) + " R.WP1 R.WND", &err)) << r.args;
    EXPECT_EQ(0u, err.find("vork-stats: " + std::string(r.said))) << err;
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_FALSE(dir.Exists("R.WP1") || dir.Exists("R.WND")) << r.args;
  }
}

// A cool station's deg F stay under 60 but in its summer: a tenth of the
// days of one month above any deg C is enough to say so, however few they
// are in the whole record.
TEST(ExportedRecords, FahrenheitOfACoolStationIsNamed) {
  std::vector<Day> days = TwoYears();
  int n = 0;
  for (Day& x : days) {
    const double c = std::stod(x.tmax);
    char f[16];
    std::snprintf(f, sizeof f, "%.1f",
                  x.month != 7   ? 35.0 + c
                  : n++ % 3 != 0 ? 62.0 + n % 3
                                 : 45.0);
    x.tmax = f;
    std::snprintf(f, sizeof f, "%.1f", 30.0 + std::stod(x.tmin));
    x.tmin = f;
  }
  TempDir dir;
  dir.PutText("cool.csv", Join(Plain(days), "\n"));
  std::string err;
  EXPECT_EQ(0, dir.Stats("--raw cool.csv S.WP1 S.WND", &err));
  EXPECT_NE(std::string::npos, err.find("temperatures look like degrees Fahrenheit")) << err;
}

// A run's daily file exported by vork-export csv reads back whole: every
// column it names gives what the same values under the plain names give
// (radiation and both temperatures included).
TEST(ExportedRecords, VorkExportCsvReadsAsThePlainNames) {
  TempDir dir;
  std::filesystem::copy_file(ExampleRunDir() + "/SEATTLE.DLY", dir.File("SEATTLE.DLY"));
  const std::string vork_export =
      (std::filesystem::path(VORK_BINARY).parent_path() / "vork-export").string();
  std::string err;
  ASSERT_EQ(0, dir.Run("'" + vork_export + "' csv SEATTLE.DLY", &err)) << err;
  std::vector<std::string> lines = dir.Lines("SEATTLE.csv");
  ASSERT_GT(lines.size(), 366u);
  lines[0] = "date,year,month,day,doy,radiation,tmax,tmin,precipitation,humidity,wind,"
             "wind_dir_rad,temp3,rad_shortfall";
  dir.PutText("plain.csv", Join(lines, "\n"));
  const std::string expected = Statistics(dir, "plain.csv", &err);
  ASSERT_EQ(std::string::npos, expected.find("failed")) << expected;
  ASSERT_EQ(std::string::npos, err.find("no radiation")) << err;
  EXPECT_EQ(expected, Statistics(dir, "SEATTLE.csv", &err)) << err;
}

}  // namespace
}  // namespace vork::testing_support
