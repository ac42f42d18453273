// vork-export on small daily files made here through the program's own
// layouts, whose header figures, leap days, codes and NetCDF layout are
// known by hand; then the example's three stations through the readers
// users have (pandas, xarray, R ncdf4, CDO, NCO).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/layout.h"
#include "export_runner.h"
#include "common/daily_record.h"

namespace vork::testing_support {
namespace {

struct FixtureDay {
  int32_t year, month, day;
  float tmax, tmin;
};

// A .DLY of the given days: radiation 5, precipitation 1.25 (whole on the
// header record), humidity 0.5, wind 2 m/s; the header record on 15
// January of the first year when the run starts by then.
std::string DailyFile(const std::string& name, const std::vector<FixtureDay>& days) {
  static const Layout daily(daily::kRecordLayout);
  static const Layout header(daily::kHeaderRecordLayout);
  std::string out;
  for (size_t i = 0; i < days.size(); ++i) {
    const FixtureDay& d = days[i];
    float v[9] = {5.0f, d.tmax, d.tmin, 1.25f, 0.5f, 2.0f, 1.0f, 0.0f, 0.0f};
    if (d.month == 1 && d.day == 15 && d.year == days[0].year) {
      v[3] = 1.0f;
      header.Write({d.year, d.month, d.day, Out(v, 9), std::string_view(name), 47.5f, -122.25f, 100.0f, 2027, 1, 2},
                   &out);
    } else {
      daily.Write({d.year, d.month, d.day, Out(v, 9)}, &out);
    }
  }
  return out;
}

// January and February 2000: January's days TMAX = TMIN = 0, February's
// mean 12 (14 and 10), 29 February included.
std::vector<FixtureDay> JanFeb2000() {
  std::vector<FixtureDay> days;
  for (int d = 1; d <= 31; ++d) days.push_back({2000, 1, d, 0.0f, 0.0f});
  for (int d = 1; d <= 29; ++d) days.push_back({2000, 2, d, 14.0f, 10.0f});
  return days;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
  return out;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string LineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines) {
    if (l.rfind(start, 0) == 0) return l;
  }
  return "";
}

// TAV is the mean over all days: (31 * 0 + 29 * 12) / 60 = 5.8; APSIM's tav
// the mean of the two monthly means, 6; AMP and amp the range, 12.
// 29 February is day 60 in every format; January's 31 days of TMAX = TMIN
// = 0 get TMAX 0.01 in DSSAT only, and its header counts them.
TEST(VorkExportValues, HeaderFiguresAndTheLeapDayByHand) {
  ExportDir dir;
  dir.PutText("TINY.DLY", DailyFile("TINY", JanFeb2000()));
  std::string err;
  ASSERT_EQ(0, dir.Export("wth TINY.DLY", &err)) << err;
  const std::vector<std::string> wth = dir.Lines("TINY0001.WTH");
  EXPECT_EQ("  TINY    47.50  -122.25   100.0   5.8  12.0   -99   -99",
            LineStartingWith(wth, "  TINY"));
  EXPECT_EQ("! days with TMAX = TMIN = 0 (DSSAT stops on such a day), written with TMAX 0.01: 31        ",
            LineStartingWith(wth, "! days with"));
  EXPECT_EQ("! TAV 0 or below, which DSSAT takes for missing and replaces by 20 C: no ",
            LineStartingWith(wth, "! TAV 0"));
  EXPECT_EQ("00001    5.00    0.01    0.00    1.25      50   172.8", LineStartingWith(wth, "00001"));
  EXPECT_EQ("00015    5.00    0.01    0.00       1      50   172.8", LineStartingWith(wth, "00015"));
  EXPECT_EQ("00060    5.00   14.00   10.00    1.25      50   172.8", LineStartingWith(wth, "00060"));
  EXPECT_EQ("00060", wth.back().substr(0, 5));
  EXPECT_EQ("name,code,file\nTINY,TINY,TINY0001.WTH\n", dir.Text("vork-wth-codes.csv"));
  // January alone: TAV 0, which DSSAT takes for missing; the file says so.
  std::vector<FixtureDay> january = JanFeb2000();
  january.resize(31);
  dir.PutText("COLD.DLY", DailyFile("COLD", january));
  ASSERT_EQ(0, dir.Export("wth COLD.DLY", &err)) << err;
  EXPECT_EQ("! TAV 0 or below, which DSSAT takes for missing and replaces by 20 C: yes",
            LineStartingWith(dir.Lines("COLD0001.WTH"), "! TAV 0"));
  EXPECT_EQ("  COLD    47.50  -122.25   100.0   0.0   0.0   -99   -99",
            LineStartingWith(dir.Lines("COLD0001.WTH"), "  COLD"));

  ASSERT_EQ(0, dir.Export("met TINY.DLY", &err)) << err;
  const std::vector<std::string> met = dir.Lines("TINY.met");
  EXPECT_EQ("tav =   6.00 (oC)", LineStartingWith(met, "tav"));
  EXPECT_EQ("amp =  12.00 (oC)", LineStartingWith(met, "amp"));
  // vp: 0.5 x (svp(14) + svp(10)) / 2 = 7.07 hPa; 0.5 x svp(0) = 3.05 hPa.
  EXPECT_EQ((std::vector<std::string>{"2000", "60", "5.00", "14.00", "10.00", "1.25", "2.00", "7.1", "0.50"}),
            Words(met.back()));
  EXPECT_EQ((std::vector<std::string>{"2000", "1", "5.00", "0.00", "0.00", "1.25", "2.00", "3.1", "0.50"}),
            Words(LineStartingWith(met, "2000    1 ")));

  ASSERT_EQ(0, dir.Export("csv TINY.DLY", &err)) << err;
  EXPECT_EQ("2000-02-29,2000,2,29,60,5.00,14.00,10.00,1.25,0.50,2.00,1.00,0.00,0.00",
            dir.Lines("TINY.csv").back());

  // NetCDF: 29 February 2000 is day 11016 since 1970, bounded by the day.
  ASSERT_EQ(0, dir.Export("nc TINY.DLY", &err)) << err;
  ASSERT_EQ(0, dir.Run("ncdump -v time,time_bnds,tasmax TINY.nc", &err)) << err;
  const std::string cdl = dir.Text("stdout.txt");
  EXPECT_NE(std::string::npos, cdl.find("time = 60 ;")) << cdl;
  EXPECT_NE(std::string::npos, cdl.find("11015, 11016 ;")) << cdl;
  EXPECT_NE(std::string::npos, cdl.find("  11015, 11016,\n  11016, 11017 ;")) << cdl;
  EXPECT_NE(std::string::npos, cdl.find("float tasmax(time, station)")) << cdl;
}

// Days before 15 October 1582 are Gregorian days, as the program counts
// them: the readers decode the axis in that calendar, not the Julian one
// that "standard" means there. A later file keeps "standard".
TEST(VorkExportValues, DaysBeforeTheGregorianReformReadBackAsWritten) {
  ExportDir dir;
  std::vector<FixtureDay> days;
  for (int d = 1; d <= 31; ++d) days.push_back({1582, 10, d, 14.0f, 10.0f});
  dir.PutText("REFORM.DLY", DailyFile("REFORM", days));
  std::string err;
  ASSERT_EQ(0, dir.Export("nc REFORM.DLY", &err)) << err;
  ASSERT_EQ(0, dir.Run("cdo -s showdate REFORM.nc", &err)) << err;
  const std::vector<std::string> dates = Words(dir.Text("stdout.txt"));
  ASSERT_EQ(31u, dates.size());
  EXPECT_EQ("1582-10-01", dates.front());
  EXPECT_EQ("1582-10-31", dates.back());
  dir.PutText("read.py",
              "import netCDF4\n"
              "t = netCDF4.Dataset('REFORM.nc')['time']\n"
              "print(t.calendar, netCDF4.num2date(t[4], t.units, t.calendar).isoformat())\n");
  ASSERT_EQ(0, dir.Run("/usr/bin/python3 read.py", &err)) << err;
  EXPECT_EQ("proleptic_gregorian 1582-10-05T00:00:00\n", dir.Text("stdout.txt"));
  dir.PutText("TINY.DLY", DailyFile("TINY", JanFeb2000()));
  ASSERT_EQ(0, dir.Export("nc TINY.DLY", &err)) << err;
  ASSERT_EQ(0, dir.Run("ncdump -h TINY.nc", &err)) << err;
  EXPECT_NE(std::string::npos, dir.Text("stdout.txt").find("time:calendar = \"standard\"")) << err;
}

// Names and the NetCDF time axis come from a file's length before its days
// are read: with LF line ends too, and with leap years ignored (DRYPLAIN,
// 1995-2004: 3650 records over 3653 days).
TEST(VorkExportValues, TheLastDayComesFromTheLength) {
  for (const bool lf : {false, true}) {
    ExportDir dir;
    for (const char* name : {"SEATTLE.DLY", "DRYPLAIN.DLY"}) {
      std::string text = ReadFile(ExampleRunDir() + "/" + name);
      if (lf) text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
      dir.PutText(name, text);
    }
    std::string err;
    ASSERT_EQ(0, dir.Export("wth SEATTLE.DLY", &err)) << err;
    EXPECT_TRUE(dir.Exists("SEAT0110.WTH")) << lf;
    ASSERT_EQ(0, dir.Export("nc DRYPLAIN.DLY", &err)) << err;
    ASSERT_EQ(0, dir.Run("ncdump -h DRYPLAIN.nc", &err)) << err;
    EXPECT_NE(std::string::npos, dir.Text("stdout.txt").find("time = 3653 ;")) << lf;
  }
  // A file whose length does not fit its records (line ends mixed) is refused.
  ExportDir dir;
  std::string text = ReadFile(ExampleRunDir() + "/SEATTLE.DLY");
  text.erase(text.find('\r'), 1);
  dir.PutText("SEATTLE.DLY", text);
  std::string err;
  EXPECT_EQ(1, dir.Export("csv SEATTLE.DLY", &err));
  EXPECT_NE(std::string::npos, err.find("SEATTLE.DLY: the last record is of 2010-12-31, not of")) << err;
  EXPECT_FALSE(dir.Exists("SEATTLE.csv"));
}

// The code rule: the first four letters or digits where no other station
// has them; the others, in order, their first letter and the lowest number
// no station uses (S001 is taken by station S001X). --codes sets codes.
TEST(VorkExportValues, DssatCodesAreUniqueAndCanBeGiven) {
  ExportDir dir;
  std::filesystem::create_directory(dir.File("in"));
  for (const char* name : {"ST001", "ST002", "ST010", "STAR", "S001X"}) {
    dir.PutText(std::string("in/") + name + ".DLY", DailyFile(name, JanFeb2000()));
  }
  struct Case {
    const char* codes;  // --codes file, or nullptr
    const char* table;
  };
  const char* given =
      "name,code,file\nS001X,S001,S0010001.WTH\nST001,ST00,ST000001.WTH\nST002,ABCD,ABCD0001.WTH\n"
      "ST010,ST01,ST010001.WTH\nSTAR,STAR,STAR0001.WTH\n";
  const Case cases[] = {
      {nullptr,
       "name,code,file\nS001X,S001,S0010001.WTH\nST001,S002,S0020001.WTH\nST002,S003,S0030001.WTH\n"
       "ST010,ST01,ST010001.WTH\nSTAR,STAR,STAR0001.WTH\n"},
      {"name,code\nST002,abcd\n", given},
      // A spreadsheet's UTF-8 CSV (a byte-order mark, CR LF), and R's write.csv (every field quoted).
      {"\xEF\xBB\xBFST002,abcd\r\n", given},
      {"\"name\",\"code\"\n\"ST002\",\"abcd\"\n", given},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.File("out"));
    std::string args = "wth in -o out";
    if (c.codes != nullptr) {
      dir.PutText("codes.csv", c.codes);
      args += " --codes codes.csv";
    }
    std::string err;
    ASSERT_EQ(0, dir.Export(args, &err)) << err;
    EXPECT_EQ(c.table, dir.Text("out/vork-wth-codes.csv"));
    const std::string first = c.codes == nullptr ? "out/S0020001.WTH" : "out/ABCD0001.WTH";
    EXPECT_NE(std::string::npos, dir.Text(first).find(c.codes == nullptr ? "\n  S002 " : "\n  ABCD "));
  }
  std::string err;
  dir.PutText("codes.csv", "ST001,ABCD\nST002,ABCD\n");
  EXPECT_EQ(1, dir.Export("wth in -o out2 --codes codes.csv", &err));
  EXPECT_NE(std::string::npos, err.find("are given the same code ABCD")) << err;
  dir.PutText("codes.csv", "ST001,TOO-LONG\n");
  EXPECT_EQ(1, dir.Export("wth in -o out2 --codes codes.csv", &err));
  EXPECT_NE(std::string::npos, err.find("codes.csv: line 1: not NAME,CODE")) << err;
  EXPECT_FALSE(dir.Exists("out2"));
}

// The example's three stations in every format, read back by the readers
// users have; CDO reads the NetCDF file as written.
TEST(VorkExportValues, TheExampleReadsBackInUsersReaders) {
  ExportDir dir;
  for (const char* s : {"SEATTLE.DLY", "DRYPLAIN.DLY", "WETTROPIC.DLY"}) dir.CopyExample(s);
  std::string err;
  ASSERT_EQ(0, dir.Export("nc . -o all.nc", &err)) << err;
  ASSERT_EQ(0, dir.Export("csv . -o csv", &err)) << err;

  // CDO: every variable and step, and monthly means of the days.
  ASSERT_EQ(0, dir.Run("cdo -s sinfon all.nc", &err)) << err;
  const std::string sinfo = dir.Text("stdout.txt");
  for (const char* v : {"tasmax", "tasmin", "pr", "srad", "hurs", "sfcWind", "wdir"}) {
    EXPECT_NE(std::string::npos, sinfo.find(" : " + std::string(v))) << v << "\n" << sinfo;
  }
  EXPECT_NE(std::string::npos, sinfo.find("7489 steps")) << sinfo;
  EXPECT_EQ(std::string::npos, err.find("Warning")) << err;
  ASSERT_EQ(0, dir.Run("cdo -s monmean all.nc mon.nc && cdo -s outputtab,date,name,value -selname,tasmax "
                       "-seltimestep,127 mon.nc",
                       &err))
      << err;
  // January 2001 of SEATTLE, the second station: the mean of its 31 days.
  double sum = 0;
  const std::vector<std::string> seattle = dir.Lines("csv/SEATTLE.csv");
  for (size_t i = 1; i <= 31; ++i) sum += std::stod(Split(seattle[i])[6]);
  std::vector<std::string> rows;
  for (const std::string& l : SplitLines(dir.Text("stdout.txt"))) {
    if (!l.empty() && l[0] != '#') rows.push_back(l);
  }
  ASSERT_EQ(3u, rows.size()) << dir.Text("stdout.txt");
  EXPECT_EQ("2001-01-16", Words(rows[1])[0].substr(0, 10));
  EXPECT_NEAR(sum / 31, std::stod(Words(rows[1])[2]), 1e-4);

  // NCO sees the layout: time first and unlimited, compressed in chunks.
  ASSERT_EQ(0, dir.Run("ncks -m --hdn all.nc", &err)) << err;
  const std::string meta = dir.Text("stdout.txt");
  EXPECT_NE(std::string::npos, meta.find("tasmax(time,station)")) << meta;
  EXPECT_NE(std::string::npos, meta.find("_DeflateLevel")) << meta;
  EXPECT_NE(std::string::npos, meta.find("_Shuffle = \"true\"")) << meta;
  EXPECT_NE(std::string::npos, meta.find("_ChunkSizes = 3653, 1")) << meta;

  // xarray and pandas (dates past 2262 through cftime or the year column),
  // and R's ncdf4.
  dir.PutText("read.py", R"PY(
import xarray, pandas
d = xarray.open_dataset('all.nc', use_cftime=True)
s = [n.decode() if isinstance(n, bytes) else str(n) for n in d['station_name'].values]
t = d['tasmax'].isel(station=s.index('SEATTLE')).sel(time='2004-02-29')
print('xarray', '%.2f' % float(t.values), len(d['time']))
c = pandas.read_csv('csv/SEATTLE.csv')
c.index = pandas.PeriodIndex(year=c.year, month=c.month, day=c.day, freq='D')
print('pandas', c['tmax_C'].groupby(c.month).mean().round(6).iloc[0])
)PY");
  ASSERT_EQ(0, dir.Run("/usr/bin/python3 read.py", &err)) << err;
  const std::vector<std::string> py = SplitLines(dir.Text("stdout.txt"));
  ASSERT_EQ(2u, py.size()) << dir.Text("stdout.txt");
  const std::vector<std::string> feb29 = DlyFields(dir.Lines("SEATTLE.DLY")[365 * 3 + 31 + 28]);
  EXPECT_EQ(feb29[1], Words(py[0])[1]);
  EXPECT_EQ("7489", Words(py[0])[2]);
  dir.PutText("read.R", R"R(
library(ncdf4)
d <- nc_open("all.nc")
x <- ncvar_get(d, "tasmax")
names <- ncvar_get(d, "station_name")
cat("R", dim(x), names, sprintf("%.2f", x[2, 1]), "\n")
)R");
  ASSERT_EQ(0, dir.Run("Rscript read.R", &err)) << err;
  // R lists the dimensions fastest first: station, time; SEATTLE's first day
  // is the axis's first (1990-07-01), before its run: missing.
  EXPECT_EQ("R 3 7489 DRYPLAIN SEATTLE WETTROPIC NA ", SplitLines(dir.Text("stdout.txt")).back());
}

// Every value of every station in the NetCDF file is its .DLY's, on its
// day (the rest missing), across chunk edges, stations begun part way into
// a chunk and a run without 29 February; compressing in one thread or in
// several gives the same data.
TEST(VorkExportValues, NetcdfHoldsEveryDayOfEveryStationForAnyThreads) {
  ExportDir dir;
  for (const char* s : {"SEATTLE.DLY", "DRYPLAIN.DLY", "WETTROPIC.DLY"}) dir.CopyExample(s);
  std::string err;
  ASSERT_EQ(0, dir.Export("nc . -o one.nc --threads 1", &err)) << err;
  ASSERT_EQ(0, dir.Export("nc . -o three.nc --threads 3", &err)) << err;
  dir.PutText("check.py", R"PY(
import sys, datetime, netCDF4, numpy
d = netCDF4.Dataset(sys.argv[1])
names = [str(n) for n in netCDF4.chartostring(d['station_name'][:])]
start = datetime.date(1970, 1, 1) + datetime.timedelta(days=int(d['time'][0]))
values = numpy.ma.stack([d[v][:] for v in ('srad', 'tasmax', 'tasmin', 'pr', 'hurs', 'sfcWind', 'wdir',
                                        'temp3', 'rad_shortfall')], axis=2)
seen = numpy.zeros(values.shape[:2], dtype=bool)
wrong = 0
for s, name in enumerate(names):
    for line in open(name + '.DLY'):
        line = line.rstrip('\r\n')
        first = 14 if len(line) == 166 else 15
        t = (datetime.date(int(line[0:6]), int(line[6:10]), int(line[10:14])) - start).days
        want = numpy.array([float(line[first + 6 * k:first + 6 * k + 6]) for k in range(9)], dtype=numpy.float32)
        wrong += int(numpy.ma.getmaskarray(values[t, s]).any() or (values[t, s] != want).any())
        seen[t, s] = True
masked = numpy.ma.getmaskarray(values).all(axis=2)
print(wrong, int(seen.sum()), int((masked != ~seen).sum()))
)PY");
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    const std::string file = i == 0 ? "one.nc" : "three.nc";
    ASSERT_EQ(0, dir.Run("/usr/bin/python3 check.py " + file, &err)) << err;
    // No wrong day; 3652 + 3650 + 3471 days (DRYPLAIN has no 29 February);
    // no other value present.
    EXPECT_EQ("0 10773 0", SplitLines(dir.Text("stdout.txt")).back()) << file;
    ASSERT_EQ(0, dir.Run("ncdump " + file + " | grep -v -e :history -e '^netcdf '", &err)) << err;
    dumps[i] = dir.Text("stdout.txt");
  }
  EXPECT_GT(dumps[0].size(), 100000u);
  EXPECT_TRUE(dumps[0] == dumps[1]) << "--threads 1 and 3 differ";
}

}  // namespace
}  // namespace vork::testing_support
