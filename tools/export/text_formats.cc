// The text formats: CSV, the DSSAT weather file and the APSIM weather file.
#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdio>

#include "common/calendar.h"
#include "formats.h"

namespace vork::exporter {
namespace {

// Turns one station's days into the text of a CSV, DSSAT or APSIM file; the text is returned to
// the caller and no file is written here. The two crop model formats first refuse a run without
// leap days, and APSIM also one without a header, before they build anything. Both then take their
// temperature summary from the same pass over the days, though each uses a different mean. Daily
// values go through one formatter with the decimals kept beside each value, so the precision of
// the source carries over. The output string is set only on success.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Results are cut at 255 characters, so station and file names, which have no length limit, are
// joined on as strings and not passed through here.
std::string Printf(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// Meaningful only for a station with a header, which Provenance checks before calling.
std::string RunDate(const Station& st) {
  return Printf("%04d-%02d-%02d", st.run_year, st.run_month, st.run_day);
}

// Where a station's values come from, for the comment lines of a file.
std::string Provenance(const Station& st) {
  // A path without a slash is kept whole, since npos + 1 wraps to 0.
  std::string base = st.file.substr(st.file.find_last_of('/') + 1);
  std::string s = "vork daily weather from " + base;
  if (st.has_header) s += ", run " + RunDate(st);
  return s;
}

// Crop models need every day of the calendar.
bool RequireLeapDays(const Station& st, const char* format, std::string* error) {
  if (!st.leap_days_missing) return true;
  *error = st.file + ": the run ignored leap years (no 29 February), and " + format +
           " files need every day; export csv or nc, or run vork with leap years considered";
  return false;
}

}  // namespace

// Rounds to the given decimals and keeps trailing zeros: 2.5 with 2 decimals gives "2.50".
std::string Fixed(double value, int decimals) {
  std::string s = Printf("%.*f", decimals, value);
  return s;
}

TemperatureClimate ComputeTemperatureClimate(const Station& st) {
  double month_sum[12] = {};
  int64_t month_days[12] = {};
  double sum = 0;
  for (const Day& d : st.days) {
    const double mean = 0.5 * (static_cast<double>(d.v[kTmax]) + d.v[kTmin]);
    sum += mean;
    // A calendar month gathers its days from all years, so the range is that of the average year
    // and not of single hot or cold months.
    month_sum[d.month - 1] += mean;
    ++month_days[d.month - 1];
  }
  TemperatureClimate c{};
  c.mean_of_days = sum / static_cast<double>(st.days.size());
  double lo = INFINITY, hi = -INFINITY, months = 0;
  int n = 0;
  for (int m = 0; m < 12; ++m) {
    if (month_days[m] == 0) continue;  // a run shorter than a year
    const double mean = month_sum[m] / static_cast<double>(month_days[m]);
    lo = std::fmin(lo, mean);
    hi = std::fmax(hi, mean);
    months += mean;
    ++n;
  }
  // Divides by the months that occur, not by 12; with a single month the amplitude is 0.
  c.mean_of_months = months / n;
  c.amplitude = hi - lo;
  return c;
}

std::string CsvText(const Station& st) {
  std::string out =
      "date,year,month,day,doy,srad_MJ_m2,tmax_C,tmin_C,prcp_mm,rh_frac,wind_m_s,wind_dir_rad,"
      "temp3_C,rad_shortfall\n";
  // A rough line length that saves regrowing the string; longer lines still fit.
  out.reserve(out.size() + st.days.size() * 80);
  for (const Day& d : st.days) {
    out += Printf("%04d-%02d-%02d,%d,%d,%d,%d", d.year, d.month, d.day, d.year, d.month, d.day,
                  DayOfYear(d.year, d.month, d.day));
    // Columns follow the order of the value indices, so the names in the header line must keep
    // that same order.
    for (int k = 0; k < kValueCount; ++k) {
      out += ',';
      out += Fixed(d.v[k], d.decimals[k]);
    }
    out += '\n';
  }
  return out;
}

// Takes the first four letters or digits in upper case, padded with X, then the two-digit first
// year and number of years: "St. Gallen" from 1981 to 2010 gives "STGA8130.WTH".
std::string WthFileName(const Station& st) {
  std::string insi;
  for (char c : st.name) {
    // The cast to unsigned char is needed because the character functions are undefined for
    // negative values, which plain char can hold for accented letters.
    if (std::isalnum(static_cast<unsigned char>(c)) && insi.size() < 4) {
      insi += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  while (insi.size() < 4) insi += 'X';
  const int32_t first = st.days.front().year;
  const int32_t years = st.days.back().year - first + 1;
  return insi + Printf("%02d%02d", first % 100, years % 100) + ".WTH";
}

// Returns false with *error set and *text untouched when the run has no leap days.
bool WthText(const Station& st, std::string* text, std::string* error) {
  if (!RequireLeapDays(st, "DSSAT weather", error)) return false;
  const TemperatureClimate climate = ComputeTemperatureClimate(st);
  // Two-digit years only when they cannot be read in the wrong century;
  // four-digit years need the '$' title line.
  const bool long_dates = st.days.front().year / 100 != st.days.back().year / 100;
  // The decision compares centuries: 1981 to 1999 keeps two digits, 1995 to 2004 switches to four.
  std::string out = std::string(long_dates ? "$" : "*") + "WEATHER DATA : " + st.name + "\n";
  out += "! " + Provenance(st) + "\n";
  out += "! TAV: mean of (TMAX+TMIN)/2 over all days; AMP: range of its 12 monthly means\n";
  out += "! RHUM: daily mean relative humidity, %; WIND: daily wind run, km/day\n";
  out += "! REFHT, WNDHT: sensor heights unknown (-99)\n";
  out += "\n@ INSI      LAT     LONG    ELEV   TAV   AMP REFHT WNDHT\n";
  // Taken from the file name, so that the code in the file and the one in its name agree.
  const std::string insi = WthFileName(st).substr(0, 4);
  if (st.has_header) {
    out += Printf("  %s%9.2f%9.2f%8.1f", insi.c_str(), static_cast<double>(st.lat),
                  static_cast<double>(st.lon), static_cast<double>(st.elev));
  } else {
    // The widths match the branch above, so the columns stay in place when the position is
    // unknown; -99 is the DSSAT mark for a missing value.
    out += Printf("  %s%9s%9s%8s", insi.c_str(), "-99", "-99", "-99");
  }
  // TAV is the mean over days here, as the comment line in the file says; the APSIM file uses the
  // mean of months.
  out += Printf("%6.1f%6.1f%6s%6s\n", climate.mean_of_days, climate.amplitude, "-99", "-99");
  // Eight-column slots: every value, sign included, ends under its name
  // without reaching the blank column after the previous name.
  out += long_dates ? "@  DATE" : "@DATE";
  out += "    SRAD    TMAX    TMIN    RAIN    RHUM    WIND\n";
  for (const Day& d : st.days) {
    const int32_t doy = DayOfYear(d.year, d.month, d.day);
    // Day 5 of 1998 becomes "98005" or "1998005", as wide as "@DATE" or "@  DATE", so the columns
    // after it line up in both forms.
    out += long_dates ? Printf("%04d%03d", d.year, doy) : Printf("%02d%03d", d.year % 100, doy);
    for (int k : {kRad, kTmax, kTmin, kPrcp}) out += Printf("%8s", Fixed(d.v[k], d.decimals[k]).c_str());
    // Hundredths of the fraction are whole percent; a tenth of km/day is
    // finer than the file's hundredth of a m/s (0.864 km/day).
    out += Printf("%8.0f%8.1f\n", static_cast<double>(d.v[kRh]) * 100.0,
                  static_cast<double>(d.v[kWind]) * 86.4);
  }
  *text = std::move(out);
  return true;
}

// Stricter than the DSSAT writer, which accepts a station without a header and marks its position
// as missing.
bool MetText(const Station& st, std::string* text, std::string* error) {
  if (!RequireLeapDays(st, "APSIM weather", error)) return false;
  if (!st.has_header) {
    *error = st.file +
             ": no day-15 header record (the run began after 15 January), so the latitude "
             "that APSIM weather files need is unknown";
    return false;
  }
  const TemperatureClimate climate = ComputeTemperatureClimate(st);
  std::string out = "[weather.met.weather]\n";
  out += "!station name = " + st.name + "\n";
  out += '!';
  out += Provenance(st);
  out += '\n';
  out += Printf("!elevation = %.1f m\n", static_cast<double>(st.elev));
  out += "!tav: mean of the 12 monthly means of (maxt+mint)/2; amp: their range (max - min)\n";
  out += "!rh: daily mean relative humidity, fraction 0-1\n";
  out += Printf("latitude = %.2f (DECIMAL DEGREES)\n", static_cast<double>(st.lat));
  out += Printf("longitude = %.2f (DECIMAL DEGREES)\n", static_cast<double>(st.lon));
  // The mean of months, each counting the same whatever its length.
  out += Printf("tav = %.2f (oC)\n", climate.mean_of_months);
  out += Printf("amp = %.2f (oC)\n", climate.amplitude);
  out += "year  day    radn    maxt    mint    rain    wind      rh\n";
  out += "  ()   () (MJ/m^2)   (oC)    (oC)    (mm)   (m/s)   (0-1)\n";
  for (const Day& d : st.days) {
    out += Printf("%4d %4d", d.year, DayOfYear(d.year, d.month, d.day));
    // This order must match the column names above; wind comes before humidity here, the reverse
    // of the DSSAT file.
    for (int k : {kRad, kTmax, kTmin, kPrcp, kWind, kRh}) {
      out += Printf("%8s", Fixed(d.v[k], d.decimals[k]).c_str());
    }
    out += '\n';
  }
  *text = std::move(out);
  return true;
}

}  // namespace vork::exporter
