// The input files of the two-station working directory of the end-to-end
// runs, as lines without their CR LF. The whole-run fuzz target takes its
// statistics and wind files from here too.
#ifndef VORK_TESTS_SUPPORT_STATION_FILES_H_
#define VORK_TESTS_SUPPORT_STATION_FILES_H_

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vork::testing_support {

// Twelve F6.2 fields and a label in columns 73-80.
inline std::string MonthRow(const std::vector<double>& v, const char* label) {
  std::string row;
  char field[16];
  for (double x : v) {
    std::snprintf(field, sizeof field, "%6.2f", x);
    row += field;
  }
  return row + label;
}

// The site file: three titles, the control record, the parameter record.
inline std::vector<std::string> SiteFile(const std::string& title, int years, int year, int month,
                                         int day, int observed, int cycles, int leap,
                                         const char* lat, const char* lon) {
  char control[64];
  std::snprintf(control, sizeof control, "%4d%4d%4d%4d%4d%4d%4d%4d", years, year, month, day, 0,
                observed, cycles, leap);
  char params[96];
  std::snprintf(params, sizeof params, "%8s%8s%8s%8s%8s%8s%8s%8s", lat, lon, "1.00", "300.0",
                "10.0", "0.75", "1.30", "0.50");
  return {title, "SECOND TITLE LINE", "THIRD TITLE LINE", control, params};
}

inline std::vector<std::string> Wpm1File(double shift) {
  auto add = [shift](std::vector<double> v) {
    for (double& x : v) x += shift;
    return v;
  };
  return {
      "MONTHLY STATISTICS OF A TEMPERATE STATION",
      "   JAN   FEB   MAR   APR   MAY   JUN   JUL   AUG   SEP   OCT   NOV   DEC",
      MonthRow(add({-1.5, 1.2, 7.0, 14.5, 20.8, 26.0, 28.7, 27.5, 23.1, 16.4, 8.2, 1.0}), "  OBMX"),
      MonthRow(add({-10.2, -8.4, -2.9, 3.1, 8.9, 14.2, 16.9, 15.8, 11.0, 4.6, -1.2, -7.3}),
               "  OBMN"),
      MonthRow({5.2, 5.5, 5.8, 5.6, 4.9, 3.9, 3.2, 3.3, 4.2, 5.0, 5.3, 5.1}, " SDTMX"),
      MonthRow({6.1, 6.3, 5.7, 4.8, 4.3, 3.6, 3.0, 3.1, 4.0, 4.7, 5.2, 6.0}, " SDTMN"),
      MonthRow({25.1, 24.3, 48.2, 71.5, 95.6, 102.3, 88.7, 90.1, 72.4, 55.3, 40.2, 30.6}, "   RMO"),
      MonthRow({4.1, 4.3, 6.2, 8.1, 10.3, 12.4, 13.0, 12.1, 10.2, 8.3, 6.1, 4.8}, "  SDRF"),
      MonthRow({2.10, 2.05, 1.95, 1.80, 1.70, 1.65, 1.75, 1.72, 1.85, 1.90, 2.00, 2.08}, "  SKRF"),
      MonthRow({.15, .14, .18, .21, .23, .24, .20, .19, .17, .16, .16, .15}, "  PW/D"),
      MonthRow({.40, .42, .44, .46, .48, .47, .42, .40, .41, .42, .43, .41}, "  PW/W"),
      MonthRow({7.2, 6.8, 8.9, 10.1, 11.4, 10.8, 9.2, 8.8, 8.0, 7.5, 7.9, 7.6}, "  DAYP"),
      MonthRow({5.1, 5.6, 9.8, 14.2, 22.5, 30.1, 35.6, 33.2, 24.1, 13.5, 8.2, 5.9}, "  P5MX"),
      MonthRow({6.5, 9.8, 13.6, 17.9, 21.4, 23.8, 23.9, 21.0, 16.3, 11.4, 7.0, 5.4}, "   RAD"),
      MonthRow({.72, .70, .66, .61, .62, .65, .67, .69, .70, .68, .72, .74}, "    RH"),
      MonthRow({4.8, 4.9, 5.2, 5.1, 4.6, 4.2, 3.8, 3.7, 3.9, 4.2, 4.6, 4.7}, "  WSPD"),
  };
}

inline std::vector<std::string> WindFile() {
  std::vector<std::string> lines = {
      "MONTHLY WIND", "SPEED AND 16 DIRECTIONS",
      MonthRow({5.0, 5.1, 5.4, 5.3, 4.8, 4.4, 4.0, 3.9, 4.1, 4.4, 4.8, 4.9}, "  WSPD")};
  for (int j = 1; j <= 16; ++j) {
    double f = 4.0 + (j % 5);
    lines.push_back(MonthRow({f, f + 1, f, f + 0.5, f, f, f + 1, f, f, f + 0.5, f, f}, "   DIR"));
  }
  return lines;
}

// Lines of a list file: number, name, latitude and longitude.
inline std::string ListEntry(int number, const char* name, const char* lat, const char* lon) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %4d %-12s%8s%8s", number, name, lat, lon);
  return buf;
}

// The input files of the two-station working directory, by name: station 1
// from 1 January 1987 with leap years ignored, station 2 from 15 March 1988,
// both generating every variable. There is no run list: each test writes
// its own.
inline std::map<std::string, std::vector<std::string>> TwoStationFiles() {
  return {
      {"VORKFILE.DAT", {"SITE LIST SITES.LST", "WPM1 LIST WPM1.LST", "WIND LIST WIND.LST"}},
      {"SITES.LST", {ListEntry(1, "SITE1.DAT", "", ""), ListEntry(2, "SITE2.DAT", "", "")}},
      {"WPM1.LST",
       {ListEntry(1, "STN1.WP1", "45.", "-93."), ListEntry(2, "STN2.WP1", "38.", "-97.")}},
      {"WIND.LST",
       {ListEntry(1, "STN1.WND", "45.", "-93."), ListEntry(2, "STN2.WND", "38.", "-97.")}},
      {"SITE1.DAT", SiteFile("STATION ONE", 2, 1987, 1, 1, 0, 0, 1, "4520", "-93.50")},
      {"SITE2.DAT", SiteFile("STATION TWO", 2, 1988, 3, 15, 0, 3, 0, "38.50", "-97.00")},
      {"STN1.WP1", Wpm1File(0.0)},
      {"STN2.WP1", Wpm1File(3.0)},
      {"STN1.WND", WindFile()},
      {"STN2.WND", WindFile()},
  };
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_STATION_FILES_H_
