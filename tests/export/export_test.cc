// vork-export through its command line, on the bundled example's daily
// files: every format against the .DLY it came from, NetCDF through real
// readers, and the refusals of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/daily_record.h"
#include "export_runner.h"

namespace vork::testing_support {
namespace {

using testing_support::SplitLines;

// std::getline yields nothing after a final separator, so the loop alone would lose a trailing
// empty cell. "a,,b," gives "a", "", "b" and, from the line after the loop, "". An empty string
// gives no cells at all.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  if (!s.empty() && s.back() == sep) out.push_back("");
  return out;
}

// Splits at runs of white space, so padding in fixed columns does not matter. A blank string gives
// an empty vector; check for that before taking element 0.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The day of year of a record's date, proleptic Gregorian.
int DayOfYear(int y, int m, int d) {
  // Days before each month of a common year. The leap day is added separately from March on: 1
  // March 2004 is 59 + 1 + 1 = 61.
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return kBefore[m - 1] + d + (leap && m > 2 ? 1 : 0);
}

// A wrong command line ends with status 2, while the tests on unusable input expect 1.
TEST(VorkExport, HelpAndWrongCommandLines) {
  ExportDir dir;
  ASSERT_EQ(0, dir.Export("--help"));
  const std::string help = dir.Text("stdout.txt");
  for (const char* word : {"usage: vork-export FORMAT", "csv", "wth", "met", "nc"}) {
    EXPECT_NE(std::string::npos, help.find(word)) << word;
  }
  EXPECT_EQ(2, dir.Export(""));
  EXPECT_EQ(2, dir.Export("xls SEATTLE.DLY"));
  EXPECT_EQ(2, dir.Export("csv --bogus SEATTLE.DLY"));
  // 0 and 65 lie just outside the range, and "2x" starts with a valid number but does not end
  // there. The arguments go to the shell unquoted, so "" leaves --threads as the last word with no
  // value after it.
  for (const char* threads : {"0", "65", "2x", "-1", ""}) {
    std::string err;
    EXPECT_EQ(2, dir.Export(std::string("nc SEATTLE.DLY --threads ") + threads, &err)) << threads;
    EXPECT_NE(std::string::npos, err.find("--threads needs a number from 1 to 64")) << err;
  }
  std::string err;
  // The number itself is in range here; it is the csv format that makes the option wrong.
  EXPECT_EQ(2, dir.Export("csv SEATTLE.DLY --threads 2", &err));
  EXPECT_NE(std::string::npos, err.find("--threads is for the nc format")) << err;
}

// Every CSV line holds the date and the nine values exactly as the daily
// record writes them; the day-15 header record's whole-millimetre
// precipitation stays whole.
TEST(VorkExport, CsvHoldsEveryRecordAtTheFilesPrecision) {
  ExportDir dir;
  dir.CopyExample("SEATTLE.DLY");
  std::string err;
  ASSERT_EQ(0, dir.Export("csv SEATTLE.DLY", &err)) << err;
  const std::vector<std::string> dly = dir.Lines("SEATTLE.DLY");
  const std::vector<std::string> csv = dir.Lines("SEATTLE.csv");
  // One header line comes before the days, so record i is compared with csv[i + 1] below.
  ASSERT_EQ(dly.size() + 1, csv.size());
  EXPECT_EQ(
      "date,year,month,day,doy,srad_MJ_m2,tmax_C,tmin_C,prcp_mm,rh_frac,wind_m_s,wind_dir_rad,"
      "temp3_C,rad_shortfall",
      csv[0]);
  // CSV lines end in a bare line feed; one carriage return anywhere in the text fails this.
  EXPECT_EQ(std::string::npos, dir.Text("SEATTLE.csv").find('\r'));
  int leap_days = 0;
  for (size_t i = 0; i < dly.size(); ++i) {
    // The 14 cells are the date in five forms (0 to 4) and then the nine values, which is why
    // value k is looked up in cell 5 + k.
    const std::vector<std::string> cells = Split(csv[i + 1], ',');
    ASSERT_EQ(14u, cells.size()) << csv[i + 1];
    // Year, month and day each take four columns starting at zero-based column 2. std::stoi skips
    // the leading blanks, so "  2004   2  29" gives 2004, 2 and 29.
    const int y = std::stoi(dly[i].substr(2, 4)), m = std::stoi(dly[i].substr(6, 4)),
              d = std::stoi(dly[i].substr(10, 4));
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, d);
    ASSERT_EQ(date, cells[0]);
    ASSERT_EQ(std::to_string(y), cells[1]);
    ASSERT_EQ(std::to_string(DayOfYear(y, m, d)), cells[4]) << date;
    leap_days += m == 2 && d == 29;
    std::vector<std::string> want = DlyFields(dly[i]);
    // The header record writes precipitation with a bare point at its end, such as "0.", and the
    // CSV is to hold "0". The point is taken off the expected text, after checking that it is
    // there.
    if (dly[i].size() == vork::daily::kHeaderRecordLength) {
      ASSERT_EQ('.', want[3].back()) << "the header record writes whole millimetres";
      want[3].pop_back();
    }
    // Compared as text, not as numbers: "5.2" for "5.20" would be equal in value but would lose
    // the file's precision.
    for (size_t k = 0; k < 9; ++k) ASSERT_EQ(want[k], cells[5 + k]) << date << " value " << k;
  }
  EXPECT_EQ(2, leap_days);  // 2004 and 2008
  // One whole line spelled out, independent of the parsing above. csv[0] is the header, so csv[15]
  // is 15 January, the header record's day, with precipitation as a plain 0.
  EXPECT_EQ("2001-01-15,2001,1,15,15,5.20,14.84,3.38,0,0.77,3.59,3.10,3.15,0.24", csv[15]);
}

// The DSSAT reader finds a value by its header's columns: from the second
// column after the previous name through the name's last character.
struct Field {
  // The column's name without the "@" that opens a header line. It is empty when the "@" stands
  // alone, as in "@ INSI".
  std::string name;
  size_t first, last;  // zero-based, inclusive
};
// Turns a header line into the column ranges where its values must lie. In "@DATE  SRAD" the first
// name ends at column 4, column 5 is skipped, and SRAD's value may use columns 6 to 10, though the
// name itself starts at 7.
std::vector<Field> HeaderFields(const std::string& header) {
  std::vector<Field> fields;
  size_t prev_end = 0;  // one past the previous name
  bool first = true;
  for (size_t i = 0; i < header.size();) {
    if (header[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < header.size() && header[j] != ' ') ++j;
    std::string name = header.substr(i, j - i);
    if (first) name.erase(0, 1);  // the '@'
    // The first field starts at column 0 because no name comes before it. The later ones start at
    // prev_end + 1, leaving out the column right after the previous name.
    fields.push_back({name, first ? 0 : prev_end + 1, j - 1});
    first = false;
    prev_end = j;
    i = j;
  }
  return fields;
}

TEST(VorkExport, WthFollowsTheColumnRuleAndHoldsTheDays) {
  ExportDir dir;
  dir.CopyExample("SEATTLE.DLY");
  std::string err;
  ASSERT_EQ(0, dir.Export("wth SEATTLE.DLY", &err)) << err;
  ASSERT_TRUE(dir.Exists("SEAT0110.WTH")) << "INSI, first year 01, 10 years";
  const std::vector<std::string> wth = dir.Lines("SEAT0110.WTH");
  const std::vector<std::string> dly = dir.Lines("SEATTLE.DLY");
  ASSERT_EQ("*WEATHER DATA : SEATTLE", wth[0]);
  size_t at = 0;
  while (at < wth.size() && wth[at].rfind("@ INSI", 0) != 0) ++at;
  // Makes the fixed offsets below valid: at is the station header, at + 1 the station line, at + 2
  // the daily header and at + 3 the first day.
  ASSERT_LT(at + 3, wth.size());
  // Station line: position from the header record; TAV and AMP from the days.
  std::map<std::string, std::string> station;
  for (const Field& f : HeaderFields(wth[at])) {
    // The skipped column must be blank, or a value has run over its left edge and the reader would
    // lose a character. A field at column 0 has no column before it, so its own first column is
    // tested.
    ASSERT_EQ(' ', wth[at + 1][f.first - (f.first > 0 ? 1 : 0)]) << f.name;
    std::string v = wth[at + 1].substr(f.first, f.last - f.first + 1);
    // The lone "@" makes a field of its own, blank in the station line. Without the test for no
    // words, taking element 0 would read past an empty vector.
    station[f.name] = Words(v).empty() ? "" : Words(v)[0];
  }
  EXPECT_EQ("SEAT", station["INSI"]);
  EXPECT_EQ("47.45", station["LAT"]);
  EXPECT_EQ("-122.31", station["LONG"]);
  EXPECT_EQ("131.0", station["ELEV"]);
  // Thirteen elements let the month number 1 to 12 serve as the index; element 0 stays unused.
  double sum = 0, month_sum[13] = {}, month_n[13] = {};
  for (const std::string& r : dly) {
    const std::vector<std::string> v = DlyFields(r);
    // A day's mean temperature is the midpoint of its maximum and minimum, values 1 and 2 of the
    // record.
    const double t = 0.5 * (std::stod(v[1]) + std::stod(v[2]));
    const int m = std::stoi(r.substr(6, 4));
    sum += t;
    month_sum[m] += t;
    month_n[m] += 1;
  }
  double lo = 1e9, hi = -1e9;
  // AMP is the warmest month's mean less the coldest's, each pooled over all the years. Every
  // month must occur in the run, or the division would be by zero.
  for (int m = 1; m <= 12; ++m) {
    lo = std::min(lo, month_sum[m] / month_n[m]);
    hi = std::max(hi, month_sum[m] / month_n[m]);
  }
  // Rounding to one decimal moves a value by at most 0.05.
  EXPECT_NEAR(sum / dly.size(), std::stod(station["TAV"]), 0.05);
  EXPECT_NEAR(hi - lo, std::stod(station["AMP"]), 0.05);

  const std::vector<Field> cols = HeaderFields(wth[at + 2]);
  // The date and six values.
  ASSERT_EQ(7u, cols.size());
  ASSERT_EQ(dly.size(), wth.size() - (at + 3));
  for (size_t i = 0; i < dly.size(); ++i) {
    const std::string& line = wth[at + 3 + i];
    const int y = std::stoi(dly[i].substr(2, 4)), m = std::stoi(dly[i].substr(6, 4)),
              d = std::stoi(dly[i].substr(10, 4));
    char date[8];
    // Two digits of the year and three of the day of year: 15 January 2001 is "01015".
    std::snprintf(date, sizeof date, "%02d%03d", y % 100, DayOfYear(y, m, d));
    ASSERT_EQ(date, line.substr(0, 5));
    std::map<std::string, double> value;
    for (size_t k = 1; k < cols.size(); ++k) {
      ASSERT_EQ(' ', line[cols[k].first - 1]) << line;  // the column the reader skips
      value[cols[k].name] = std::stod(line.substr(cols[k].first, cols[k].last - cols[k].first + 1));
    }
    const std::vector<std::string> v = DlyFields(dly[i]);
    // Exact equality holds for values carried over unchanged, since equal decimals parse to the
    // same double even if one has a trailing zero.
    ASSERT_EQ(std::stod(v[0]), value["SRAD"]) << line;
    ASSERT_EQ(std::stod(v[1]), value["TMAX"]) << line;
    ASSERT_EQ(std::stod(v[2]), value["TMIN"]) << line;
    ASSERT_EQ(std::stod(v[3]), value["RAIN"]) << line;
    // The fraction becomes a percentage. The small tolerance covers the binary rounding of the
    // product.
    ASSERT_NEAR(std::stod(v[4]) * 100.0, value["RHUM"], 1e-9) << line;
    // Metres per second times 86.4 gives kilometres per day: 3.59 becomes 310.176, which one
    // decimal writes as 310.2. Hence half a tenth of tolerance, with a little more for binary
    // rounding.
    ASSERT_NEAR(std::stod(v[5]) * 86.4, value["WIND"], 0.05 + 1e-9) << line;
  }
}

TEST(VorkExport, MetHasItsConstantsAndOneRowPerDay) {
  ExportDir dir;
  dir.CopyExample("SEATTLE.DLY");
  std::string err;
  ASSERT_EQ(0, dir.Export("met SEATTLE.DLY out.met", &err)) << err;
  const std::vector<std::string> met = dir.Lines("out.met");
  const std::vector<std::string> dly = dir.Lines("SEATTLE.DLY");
  ASSERT_EQ("[weather.met.weather]", met[0]);
  std::map<std::string, std::string> constants;
  size_t names = 0;
  // Reads the part above the table: "!" lines are skipped, "name = value" lines are kept, and the
  // first line of another kind is taken as the column names.
  for (size_t i = 1; i < met.size(); ++i) {
    if (met[i].empty()) FAIL() << "a blank line ends an APSIM file's data: line " << i + 1;
    if (met[i][0] == '!') continue;
    const size_t eq = met[i].find('=');
    if (eq != std::string::npos) {
      // Keeps the first word after the "=", so a unit or remark behind the value is dropped.
      constants[Words(met[i].substr(0, eq))[0]] = Words(met[i].substr(eq + 1))[0];
      continue;
    }
    names = i;
    break;
  }
  EXPECT_EQ("47.45", constants["latitude"]);
  EXPECT_EQ("-122.31", constants["longitude"]);
  EXPECT_EQ(1u, constants.count("tav"));
  EXPECT_EQ(1u, constants.count("amp"));
  // names stays 0 if the loop found no row of column names; the indexing below would then start
  // from the wrong line.
  ASSERT_GT(names, 0u);
  const std::vector<std::string> header = Words(met[names]);
  EXPECT_EQ(
      (std::vector<std::string>{"year", "day", "radn", "maxt", "mint", "rain", "wind", "vp", "rh"}),
      header);
  ASSERT_EQ('(', Words(met[names + 1])[0][0]);
  EXPECT_EQ(header.size(), Words(met[names + 1]).size());
  ASSERT_EQ(dly.size(), met.size() - names - 2);
  for (size_t i = 0; i < dly.size(); ++i) {
    const std::vector<std::string> row = Words(met[names + 2 + i]);
    ASSERT_EQ(header.size(), row.size());
    const int y = std::stoi(dly[i].substr(2, 4)), m = std::stoi(dly[i].substr(6, 4)),
              d = std::stoi(dly[i].substr(10, 4));
    ASSERT_EQ(std::to_string(y), row[0]);
    ASSERT_EQ(std::to_string(DayOfYear(y, m, d)), row[1]);
    const std::vector<std::string> v = DlyFields(dly[i]);
    // Where each met column comes from among the nine daily values. Wind is value 5, not 4,
    // because relative humidity stands between precipitation and wind.
    const size_t from[5] = {0, 1, 2, 3, 5};  // radn maxt mint rain wind
    for (size_t k = 0; k < 5; ++k) ASSERT_EQ(std::stod(v[from[k]]), std::stod(row[2 + k])) << met[names + 2 + i];
    ASSERT_EQ(v[4], row[8]) << "rh as the daily file has it";
  }
}

// One file for the working directory's three stations: one with leap years
// ignored (no 29 February), one without a header record (run begun on
// 1 July), checked with ncdump and Python's netCDF4.
TEST(VorkExport, NetcdfOfAWorkingDirectoryReadsBackInRealReaders) {
  ExportDir dir;
  for (const char* s : {"SEATTLE.DLY", "DRYPLAIN.DLY", "WETTROPIC.DLY"}) dir.CopyExample(s);
  std::string err;
  ASSERT_EQ(0, dir.Export("nc . all.nc", &err)) << err;
  ASSERT_EQ(0, dir.Run("ncdump -h all.nc", &err)) << err;
  // Run sends each command's output to the same stdout.txt, so it has to be read before the next
  // command replaces it.
  const std::string cdl = dir.Text("stdout.txt");
  for (const char* want :
       {":Conventions = \"CF-1.8\"", ":featureType = \"timeSeries\"", "time:calendar = \"standard\"",
        "time:units = \"days since 1970-01-01 00:00:00\"", "station_name:cf_role = \"timeseries_id\"",
        "station = 3", "pr:standard_name = \"precipitation_amount\"", "tasmax:units = \"degC\"",
        "lat:units = \"degrees_north\"", "alt:standard_name = \"surface_altitude\"",
        ":vork_run_date = ", ":vork_station_inputs = ", ":source = "}) {
    EXPECT_NE(std::string::npos, cdl.find(want)) << want << "\n" << cdl;
  }
  // Each line the script prints is a key followed by its values. It finds stations by name and
  // days by date, so the checks do not depend on index positions, and it prints "--" for a masked
  // value.
  dir.PutText("check.py", R"PY(
import sys, datetime, netCDF4, numpy
d = netCDF4.Dataset(sys.argv[1])
names = [str(n) for n in netCDF4.chartostring(d['station_name'][:])]
print('names', *names)
t = d['time']
dates = netCDF4.num2date(t[:], t.units, t.calendar)
print('span', dates[0].strftime('%Y-%m-%d'), dates[-1].strftime('%Y-%m-%d'), len(t))
def at(name, y, m, day):
    i = int(netCDF4.date2index(datetime.datetime(y, m, day), t, select='exact'))
    s = names.index(name)
    return ['--' if numpy.ma.is_masked(d[v][i, s]) else '%.2f' % d[v][i, s]
            for v in ('srad', 'tasmax', 'tasmin', 'pr', 'hurs', 'sfcWind', 'wdir', 'temp3', 'rad_shortfall')]
print('seattle_2001_01_15', *at('SEATTLE', 2001, 1, 15))
print('seattle_2004_02_29', *at('SEATTLE', 2004, 2, 29))
print('dryplain_1996_02_29', *at('DRYPLAIN', 1996, 2, 29))
print('seattle_1995_01_01', *at('SEATTLE', 1995, 1, 1))
s = names.index('SEATTLE')
print('seattle_position', '%.2f %.2f %.1f' % (d['lat'][s], d['lon'][s], d['alt'][s]))
print('seattle_degrees', repr(float(d['lat'][s])), repr(float(d['lon'][s])))
print('wettropic_lat_masked', numpy.ma.is_masked(d['lat'][names.index('WETTROPIC')]))
)PY");
  ASSERT_EQ(0, dir.Run("/usr/bin/python3 check.py all.nc", &err)) << err;
  // The first word of a line becomes the key and the rest its values, matching what check.py
  // prints.
  std::map<std::string, std::vector<std::string>> got;
  for (const std::string& line : SplitLines(dir.Text("stdout.txt"))) {
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    const std::string key = w[0];
    w.erase(w.begin());
    got[key] = w;
  }
  // The stations come in order of name. The time axis below spans all three runs: 1 July 1990 to
  // 30 June 2010 is 7305 days, and 184 more to 31 December make 7489.
  EXPECT_EQ((std::vector<std::string>{"DRYPLAIN", "SEATTLE", "WETTROPIC"}), got["names"]);
  // DRYPLAIN starts 1995-01-01, SEATTLE ends 2010-12-31.
  EXPECT_EQ((std::vector<std::string>{"1990-07-01", "2010-12-31", "7489"}), got["span"]);
  const std::vector<std::string> dly = dir.Lines("SEATTLE.DLY");
  std::vector<std::string> jan15 = DlyFields(dly[14]);
  // Element 14 is the header record, whose precipitation reads "0."; the script prints every value
  // with two decimals.
  jan15[3] = "0.00";
  EXPECT_EQ(jan15, got["seattle_2001_01_15"]);
  // Three common years, January and 28 days of February come before it: 1095 + 31 + 28 = 1154, the
  // zero-based index of 29 February 2004. The assertion after it confirms the date.
  const std::vector<std::string> feb29 = DlyFields(dly[365 * 3 + 31 + 28]);  // 2004-02-29
  ASSERT_EQ("  2004   2  29", dly[365 * 3 + 31 + 28].substr(0, 14));
  EXPECT_EQ(feb29, got["seattle_2004_02_29"]);
  EXPECT_EQ(std::vector<std::string>(9, "--"), got["dryplain_1996_02_29"]) << "leap years ignored";
  EXPECT_EQ(std::vector<std::string>(9, "--"), got["seattle_1995_01_01"]) << "before its run";
  EXPECT_EQ((std::vector<std::string>{"47.45", "-122.31", "131.0"}), got["seattle_position"]);
  // The doubles of the header's decimals, as a reader selecting by them needs.
  EXPECT_EQ((std::vector<std::string>{"47.45", "-122.31"}), got["seattle_degrees"]);
  // A file without a header record gives no position, so the latitude must be marked missing and
  // not filled with a number.
  EXPECT_EQ((std::vector<std::string>{"True"}), got["wettropic_lat_masked"]);
}

TEST(VorkExport, SeveralStationsGoIntoTheOutputDirectory) {
  ExportDir dir;
  for (const char* s : {"SEATTLE.DLY", "DRYPLAIN.DLY"}) dir.CopyExample(s);
  std::string err;
  ASSERT_EQ(0, dir.Export("csv SEATTLE.DLY DRYPLAIN.DLY out", &err)) << err;
  // Ten years of 365 days and the header line make 3651. SEATTLE has two leap days more, hence
  // 3653.
  EXPECT_EQ(3651u, dir.Lines("out/DRYPLAIN.csv").size());
  EXPECT_EQ(3653u, dir.Lines("out/SEATTLE.csv").size());
  // An existing directory named with -o takes a single station's file too.
  ASSERT_EQ(0, dir.Export("wth SEATTLE.DLY -o out", &err)) << err;
  EXPECT_TRUE(dir.Exists("out/SEAT0110.WTH"));
  ASSERT_EQ(0, dir.Export("nc SEATTLE.DLY -o out", &err)) << err;
  EXPECT_TRUE(dir.Exists("out/SEATTLE.nc"));
  // The series of one NetCDF file are told apart by their station names.
  std::filesystem::create_directory(dir.File("again"));
  // The same file in another directory gives a second station of the same name, which one NetCDF
  // file cannot tell from the first.
  std::filesystem::copy_file(dir.File("SEATTLE.DLY"), dir.File("again/SEATTLE.DLY"));
  EXPECT_EQ(1, dir.Export("nc SEATTLE.DLY again both.nc", &err));
  EXPECT_NE(std::string::npos, err.find("again/SEATTLE.DLY: a second station named SEATTLE")) << err;
  EXPECT_FALSE(dir.Exists("both.nc"));
}

// What a format cannot hold is refused: crop models need every calendar
// day, and APSIM needs the latitude that only the header record gives.
TEST(VorkExport, FormatsRefuseWhatTheyCannotHold) {
  struct Case {
    const char* format;
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"wth", "DRYPLAIN.DLY", "the run ignored leap years"},
      {"met", "DRYPLAIN.DLY", "the run ignored leap years"},
      {"met", "WETTROPIC.DLY", "latitude"},
  };
  // A fresh directory for each case, so that the list of names at the end shows whether the
  // refused run left anything beside its input.
  for (const Case& c : cases) {
    ExportDir dir;
    dir.CopyExample(c.file);
    std::string err;
    EXPECT_EQ(1, dir.Export(std::string(c.format) + " " + c.file, &err)) << c.format << c.file;
    EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    EXPECT_NE(std::string::npos, err.find(c.file)) << err;
    EXPECT_EQ(std::vector<std::string>{c.file}, dir.Names()) << c.format << " " << c.file;
  }
  // Without a header record the DSSAT station line marks the position missing.
  ExportDir dir;
  dir.CopyExample("WETTROPIC.DLY");
  std::string err;
  ASSERT_EQ(0, dir.Export("wth WETTROPIC.DLY", &err)) << err;
  // Named like SEAT0110.WTH above: four letters of the station, first year 90, 10 years.
  const std::string wth = dir.Text("WETT9010.WTH");
  EXPECT_NE(std::string::npos, wth.find("  WETT      -99      -99     -99")) << wth.substr(0, 600);
}

// Bad input: one line naming file and line, exit status 1, and an earlier
// output under the same name left as it was, in every format.
TEST(VorkExport, BadInputIsNamedAndNothingIsHalfWritten) {
  const std::vector<std::string> dly = SplitLines(
      testing_support::ReadFile(testing_support::ExampleRunDir() + "/SEATTLE.DLY"));
  // Gives the whole file with one record replaced. The line counts from 1, as in the messages, and
  // dly itself stays unchanged for the other cases.
  auto with = [&](size_t line, const std::string& record) {
    std::vector<std::string> lines(dly.begin(), dly.end());
    lines[line - 1] = record;
    return testing_support::JoinLines(lines);
  };
  // 99 whole records, then 40 columns of the hundredth with no line end.
  std::string cut = testing_support::JoinLines(std::vector<std::string>(dly.begin(), dly.begin() + 99));
  cut += dly[99].substr(0, 40);  // the last record cut short
  std::string letters = dly[49];
  // Positions here count from 0 and the messages' columns from 1. The field is columns 22-27,
  // index 21 to 26; its first blank stays, so the message quotes "  1x.5".
  letters.replace(22, 5, " 1x.5");
  std::string header_letters = dly[14];
  header_letters.replace(109, 3, "4O5");  // in the latitude
  // "  4.11" as " 4.110": the same number, not as the program writes it.
  std::string shifted = dly[29];
  // The shift needs two leading blanks, so that dropping one still leaves the field six wide. The
  // first difference is then at index 16, which the message calls column 17.
  ASSERT_EQ("  ", shifted.substr(15, 2));
  shifted.replace(15, 6, " " + shifted.substr(17, 4) + "0");
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"not a daily file", testing_support::ReadFile(testing_support::ExampleRunDir() + "/SEATTLE.OUT"),
       "SEATTLE.DLY: line 1: a record of 1 columns"},
      {"a truncated record", cut, "SEATTLE.DLY: line 100: a record of 40 columns"},
      {"letters in a field", with(50, letters), "SEATTLE.DLY: line 50, columns 22-27: \"  1x.5\" is not a number"},
      {"letters in the header record", with(15, header_letters), "SEATTLE.DLY: line 15, columns 106-112"},
      {"a day missing", with(200, dly[200]), "SEATTLE.DLY: line 200: 2001-07-20 does not follow 2001-07-18"},
      {"a value moved in its field", with(30, shifted),
       "SEATTLE.DLY: line 30: column 17 is not as vork writes a daily record"},
      {"an empty file", "", "SEATTLE.DLY: no daily records"},
      {"a byte-order mark", "\xEF\xBB\xBF" + testing_support::JoinLines(dly),
       "SEATTLE.DLY: line 1: starts with a byte-order mark, which vork does not write"},
  };
  for (const char* format : {"csv", "wth", "met", "nc"}) {
    for (const Case& c : cases) {
      ExportDir dir;
      dir.PutText("SEATTLE.DLY", c.bytes);
      // The earlier output is in place before the run, so a format that opened its output before
      // checking all of the input would be caught.
      dir.PutText("out.file", "earlier output\n");
      std::string err;
      EXPECT_EQ(1, dir.Export(std::string(format) + " SEATTLE.DLY out.file", &err)) << format << ": " << c.what;
      // Compares the start of the message, as long as the expected text; what follows it on the
      // line is left free.
      EXPECT_EQ("vork-export: " + std::string(c.message),
                err.substr(0, std::string("vork-export: ").size() + std::string(c.message).size()))
          << format << ": " << c.what << "\n" << err;
      EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
      EXPECT_EQ("earlier output\n", dir.Text("out.file")) << format << ": " << c.what;
      // The names are sorted by byte, so the capital S comes before the small o. A leftover
      // temporary file would show up here.
      EXPECT_EQ((std::vector<std::string>{"SEATTLE.DLY", "out.file"}), dir.Names()) << c.what;
    }
  }
}

}  // namespace
}  // namespace vork::testing_support
