// The text formats: CSV, the DSSAT weather file and the APSIM weather file,
// each line built from the daily file's own characters (no number is
// printed twice through a conversion).
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "common/calendar.h"
#include "formats.h"

namespace vork::exporter {
namespace {

// The format attribute has the compiler check the arguments against the format string, and GCC
// accepts it in this place on a declaration only, hence the separate one. The result is cut at 511
// characters.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// Lines are built in a local array, then appended whole.
struct Line {
  // The Put functions write at p and move it on without checking the bound, so a whole line has to
  // fit in 256 characters. Since p points into the object's own array, a copied Line would still
  // write into the first one; pass it by pointer.
  char c[256];
  char* p = c;
  std::string_view view() const { return std::string_view(c, static_cast<size_t>(p - c)); }
};

// The integer right-aligned in `width` columns (at least its digits),
// blanks or zeros before it.
void PutInt(Line* l, int64_t v, int width = 0, char pad = ' ') {
  // Digits come out lowest first and are copied in reverse at the end; the largest 64-bit value
  // has 20 of them.
  char buf[24];
  int n = 0;
  const bool negative = v < 0;
  // The subtraction from 0 is unsigned because -v would overflow for the smallest int64_t.
  uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    buf[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  // The sign goes before zeros but after blanks: -5 in width 4 becomes "-005" with pad '0' and "
  // -5" with blanks.
  if (negative && pad == '0') {
    *l->p++ = '-';
    --width;
  }
  for (int i = n + (negative && pad != '0' ? 1 : 0); i < width; ++i) *l->p++ = pad;
  if (negative && pad != '0') *l->p++ = '-';
  while (n > 0) *l->p++ = buf[--n];
}

// A text longer than `width` is written whole and pushes the rest of the line to the right; width
// 0 makes this a plain copy.
void PutRight(Line* l, std::string_view s, size_t width) {
  for (size_t i = s.size(); i < width; ++i) *l->p++ = ' ';
  std::memcpy(l->p, s.data(), s.size());
  l->p += s.size();
}

void PutChar(Line* l, char c) { *l->p++ = c; }

// `tenths` / 10 with one decimal, right-aligned in `width` columns.
void PutTenths(Line* l, int64_t tenths, size_t width) {
  // Built in a scratch line first, as the padding depends on the finished length. The sign is put
  // by hand because the whole part can lose it: -5 tenths has the whole part 0 and must read -0.5.
  Line t;
  const uint64_t u = tenths < 0 ? 0 - static_cast<uint64_t>(tenths) : static_cast<uint64_t>(tenths);
  if (tenths < 0) PutChar(&t, '-');
  PutInt(&t, static_cast<int64_t>(u / 10));
  PutChar(&t, '.');
  PutChar(&t, static_cast<char>('0' + u % 10));
  PutRight(l, t.view(), width);
}

std::string RunDate(const Station& st) {
  return Printf("%04d-%02d-%02d", st.run_year, st.run_month, st.run_day);
}

// Where a station's values come from, for the comment lines of a file.
std::string Provenance(const Station& st) {
  // Without a '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  std::string base = st.file.substr(st.file.find_last_of('/') + 1);
  std::string s = "vork daily weather from " + base;
  if (st.has_header) s += ", run " + RunDate(st);
  return s;
}

// Crop models need every day of the calendar.
bool RefuseMissingLeapDays(const Station& st, const char* format, std::string* error) {
  *error = st.file + ": the run ignored leap years (no 29 February), and " + format +
           " files need every day; export csv or nc, or run vork with leap years considered";
  return false;
}

}  // namespace

// Feeds the overall mean and the monthly ones in one go; d.month has to be 1 to 12, as it indexes
// the sums unchecked.
void TemperatureClimate::Add(const Day& d) {
  const double mean = 0.5 * (static_cast<double>(d.v[kTmax]) + d.v[kTmin]);
  sum_ += mean;
  ++days_;
  month_sum_[d.month - 1] += mean;
  ++month_days_[d.month - 1];
}

double TemperatureClimate::MeanOfDays() const { return sum_ / static_cast<double>(days_); }

// A month counts the same whatever its number of days. 31 January days at 10 C and 28 February
// days at 0 C give 5.0 here, while MeanOfDays gives 310 / 59 = 5.25.
double TemperatureClimate::MeanOfMonths() const {
  double months = 0;
  int n = 0;
  for (int m = 0; m < 12; ++m) {
    if (month_days_[m] == 0) continue;  // a run shorter than a year
    months += month_sum_[m] / static_cast<double>(month_days_[m]);
    ++n;
  }
  return months / n;
}

// A month's mean pools that month over all the years added, so this is the range within the
// average year, not between the hottest and coldest single months. One month alone gives 0.
double TemperatureClimate::Amplitude() const {
  double lo = INFINITY, hi = -INFINITY;
  for (int m = 0; m < 12; ++m) {
    if (month_days_[m] == 0) continue;
    const double mean = month_sum_[m] / static_cast<double>(month_days_[m]);
    lo = std::fmin(lo, mean);
    hi = std::fmax(hi, mean);
  }
  return hi - lo;
}

// `rh` is a fraction, not percent. The curve bends upwards, so the mean of the pressures at both
// extremes exceeds the pressure at the mean temperature: for 20 and 10 C it is (23.4 + 12.3) / 2 =
// 17.8 hPa, against 17.1 at 15 C. With rh 0.5 the result is 8.9 hPa.
double VapourPressure(double rh, double tmax, double tmin) {
  // Saturation vapour pressure over water (hPa), the Tetens form of FAO-56.
  auto svp = [](double t) { return 6.108 * std::exp(17.27 * t / (t + 237.3)); };
  return rh * 0.5 * (svp(tmax) + svp(tmin));
}

bool WriteCsv(const std::string& dly, OutputFile* out, std::string* error) {
  DailyReader in;
  if (!in.Open(dly, error)) return false;
  std::string& b = out->buffer();
  b += "date,year,month,day,doy,srad_MJ_m2,tmax_C,tmin_C,prcp_mm,rh_frac,wind_m_s,wind_dir_rad,"
       "temp3_C,rad_shortfall\n";
  Day d;
  while (in.Next(&d, error)) {
    Line l;
    PutInt(&l, d.year, 4, '0');
    PutChar(&l, '-');
    PutInt(&l, d.month, 2, '0');
    PutChar(&l, '-');
    PutInt(&l, d.day, 2, '0');
    PutChar(&l, ',');
    PutInt(&l, d.year);
    PutChar(&l, ',');
    PutInt(&l, d.month);
    PutChar(&l, ',');
    PutInt(&l, d.day);
    PutChar(&l, ',');
    PutInt(&l, DayOfYear(d.year, d.month, d.day));
    for (int k = 0; k < kValueCount; ++k) {
      PutChar(&l, ',');
      PutRight(&l, d.Text(k), 0);
    }
    PutChar(&l, '\n');
    b.append(l.view());
    if (!out->MaybeFlush(error)) return false;
  }
  // The loop ends in the same way after the last day and after a failed read; only the error text
  // tells them apart, so `error` must be empty when a writer is called.
  return error->empty();
}

// The first four letters and digits in upper case, filled up with X: "St. Jo" gives STJO and "Ulm"
// gives ULMX. The result is never empty, which lets AssignCodes take its first character.
std::string NameCode(const std::string& name) {
  std::string insi;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) && insi.size() < 4) {
      insi += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  while (insi.size() < 4) insi += 'X';
  return insi;
}

// Three passes, strongest claim first: codes that were given, then codes from names that no other
// station without a given code shares, then numbered ones. With none given, "Berlin A" and "Berlin
// B" both make BERL, so neither gets it and they become B001 and B002.
bool AssignCodes(const std::vector<Station>& stations, std::vector<std::string> given,
                 std::vector<std::string>* codes, std::string* error) {
  const size_t n = stations.size();
  // A short list leaves the remaining stations without a given code, as an empty entry does;
  // entries beyond the stations are dropped.
  given.resize(n);
  codes->assign(n, "");
  std::set<std::string> used;
  std::map<std::string, size_t> by_given;
  for (size_t i = 0; i < n; ++i) {
    if (given[i].empty()) continue;
    // emplace leaves an existing entry alone and returns it, so the message can name the station
    // that had the code first.
    const auto [at, fresh] = by_given.emplace(given[i], i);
    if (!fresh) {
      *error = "--codes: stations " + stations[at->second].name + " and " + stations[i].name +
               " are given the same code " + given[i];
      return false;
    }
    (*codes)[i] = given[i];
    used.insert(given[i]);
  }
  // Counted in full before the next pass hands out codes, so that the first of several stations
  // with the same derived code is not favoured.
  std::map<std::string, int> shared;
  for (size_t i = 0; i < n; ++i) {
    if (given[i].empty()) ++shared[NameCode(stations[i].name)];
  }
  for (size_t i = 0; i < n; ++i) {
    const std::string own = NameCode(stations[i].name);
    // The insert fails when a given code has already taken this one; the station then falls
    // through to the numbers.
    if (given[i].empty() && shared[own] == 1 && used.insert(own).second) (*codes)[i] = own;
  }
  // The rest, in the order of the stations: the first letter and a number.
  int next[256] = {};
  for (size_t i = 0; i < n; ++i) {
    if (!(*codes)[i].empty()) continue;
    const char first = NameCode(stations[i].name)[0];
    // A reference, so the count runs on for the next station with this letter; the loop below
    // steps over codes already used, such as a given B001.
    int& k = next[static_cast<unsigned char>(first)];
    std::string code;
    do {
      if (++k > 999) {
        *error = stations[i].file + ": more than 999 stations share the first letter " +
                 std::string(1, first) + " without a code of their own; give them codes with --codes";
        return false;
      }
      code = std::string(1, first) + Printf("%03d", k);
    } while (used.count(code) != 0);
    used.insert(code);
    (*codes)[i] = code;
  }
  return true;
}

std::string WthFileName(const std::string& code, const Station& st) {
  // Both end years count: 1998 to 2005 is 8 years, so the code BERL gives BERL9808.WTH. The double
  // remainder below keeps a negative year within 00 to 99, -5 becoming 95.
  const int32_t years = st.last_year - st.first_year + 1;
  return code + Printf("%02d%02d", ((st.first_year % 100) + 100) % 100, years % 100) + ".WTH";
}

namespace {

// The header's figures of all days are written as blanks of their final
// width, then filled in once the days are through: one pass over the file.
struct Slot {
  size_t offset;
  size_t width;
};
Slot Reserve(std::string* b, size_t width) {
  // The buffer's size serves as the file offset, which holds only while nothing has been flushed:
  // reserve before the first MaybeFlush.
  const Slot slot{b->size(), width};
  b->append(width, ' ');
  return slot;
}
bool Fill(OutputFile* out, const Slot& slot, const std::string& text, std::string* error) {
  // Cut or padded to exactly the slot's width, so that the text cannot run into what follows the
  // slot.
  std::string padded = text.substr(0, slot.width);
  padded.resize(slot.width, ' ');
  return out->WriteAt(padded, static_cast<off_t>(slot.offset), error);
}

}  // namespace

bool WriteWth(const std::string& dly, const std::string& code, OutputFile* out, std::string* error) {
  DailyReader in;
  if (!in.Open(dly, error)) return false;
  const Station& st = in.station();
  // Two-digit years only when they cannot be read in the wrong century;
  // four-digit years need the '$' title line.
  const bool long_dates = st.first_year / 100 != st.last_year / 100;
  std::string& b = out->buffer();
  b += std::string(long_dates ? "$" : "*") + "WEATHER DATA : " + st.name + "\n";
  b += "! " + Provenance(st) + "\n";
  b += "! TAV: mean of (TMAX+TMIN)/2 over all days; AMP: range of its 12 monthly means\n";
  b += "! RHUM: daily mean relative humidity, %; WIND: daily wind run, km/day\n";
  b += "! REFHT, WNDHT: sensor heights unknown (-99)\n";
  b += "! days with TMAX = TMIN = 0 (DSSAT stops on such a day), written with TMAX 0.01: ";
  const Slot frozen_slot = Reserve(&b, 10);
  b += "\n! TAV 0 or below, which DSSAT takes for missing and replaces by 20 C: ";
  // Ends up as "yes" for a mean under 0.05, because TAV is printed with one decimal and 0.04 would
  // already read 0.0.
  const Slot cold_slot = Reserve(&b, 3);
  b += "\n\n@ INSI      LAT     LONG    ELEV   TAV   AMP REFHT WNDHT\n";
  // Without the header record the position is not known; -99 then fills the same widths, so the
  // later columns stay under their names.
  if (st.has_header) {
    b += Printf("  %s%9.2f%9.2f%8.1f", code.c_str(), static_cast<double>(st.lat),
                static_cast<double>(st.lon), static_cast<double>(st.elev));
  } else {
    b += Printf("  %s%9s%9s%8s", code.c_str(), "-99", "-99", "-99");
  }
  // TAV and AMP together, six columns each.
  const Slot climate_slot = Reserve(&b, 12);
  b += Printf("%6s%6s\n", "-99", "-99");
  // Eight-column slots: every value, sign included, ends under its name
  // without reaching the blank column after the previous name.
  b += long_dates ? "@  DATE" : "@DATE";
  b += "    SRAD    TMAX    TMIN    RAIN    RHUM    WIND\n";
  TemperatureClimate climate;
  int64_t frozen_days = 0;
  Day d;
  while (in.Next(&d, error)) {
    // Takes the day as it was read, so the 0.01 written for a frozen day does not enter TAV or
    // AMP.
    climate.Add(d);
    Line l;
    if (long_dates) {
      PutInt(&l, d.year, 4, '0');
    } else {
      PutInt(&l, ((d.year % 100) + 100) % 100, 2, '0');
    }
    PutInt(&l, DayOfYear(d.year, d.month, d.day), 3, '0');
    const bool frozen = d.v[kTmax] == 0.0f && d.v[kTmin] == 0.0f;
    frozen_days += frozen;
    for (int k : {kRad, kTmax, kTmin, kPrcp}) {
      PutRight(&l, frozen && k == kTmax ? std::string_view("0.01") : d.Text(k), 8);
    }
    // Hundredths of the fraction are whole percent; a tenth of km/day is
    // finer than the file's hundredth of a m/s (0.864 km/day).
    PutInt(&l, std::lround(static_cast<double>(d.v[kRh]) * 100.0), 8);
    // 86400 s a day over 1000 m a km is 86.4, times 10 for tenths: 2.5 m/s makes 2160 tenths,
    // written as 216.0.
    PutTenths(&l, std::lround(static_cast<double>(d.v[kWind]) * 864.0), 8);
    PutChar(&l, '\n');
    b.append(l.view());
    if (!out->MaybeFlush(error)) return false;
  }
  if (!error->empty()) return false;
  if (in.leap_days_missing()) return RefuseMissingLeapDays(st, "DSSAT weather", error);
  // A TAV of 0 or below is written as it is, and named.
  return out->Flush(error) && Fill(out, frozen_slot, std::to_string(frozen_days), error) &&
         Fill(out, cold_slot, climate.MeanOfDays() < 0.05 ? "yes" : "no", error) &&
         Fill(out, climate_slot, Printf("%6.1f%6.1f", climate.MeanOfDays(), climate.Amplitude()), error);
}

bool WriteMet(const std::string& dly, OutputFile* out, std::string* error) {
  DailyReader in;
  if (!in.Open(dly, error)) return false;
  const Station& st = in.station();
  // Refused before anything goes into the buffer, since the latitude line cannot be left out.
  if (!st.has_header) {
    *error = st.file +
             ": no day-15 header record (the run began after 15 January), so the latitude "
             "that APSIM weather files need is unknown";
    return false;
  }
  std::string& b = out->buffer();
  b += "[weather.met.weather]\n";
  b += "!station name = " + st.name + "\n";
  b += '!';
  b += Provenance(st);
  b += '\n';
  b += Printf("!elevation = %.1f m\n", static_cast<double>(st.elev));
  b += "!tav: mean of the 12 monthly means of (maxt+mint)/2; amp: their range (max - min)\n";
  b += "!vp: daily mean relative humidity times the mean of the saturation vapour pressures at\n";
  b += "!maxt and mint (FAO-56); rh: daily mean relative humidity, fraction 0-1 (not read by APSIM)\n";
  b += Printf("latitude = %.2f (DECIMAL DEGREES)\n", static_cast<double>(st.lat));
  b += Printf("longitude = %.2f (DECIMAL DEGREES)\n", static_cast<double>(st.lon));
  b += "tav = ";
  // Six columns match the %6.2f that fills them; -12.34 just fits.
  const Slot tav_slot = Reserve(&b, 6);
  b += " (oC)\namp = ";
  const Slot amp_slot = Reserve(&b, 6);
  b += " (oC)\n";
  TemperatureClimate climate;
  b += "year  day    radn    maxt    mint    rain    wind      vp      rh\n";
  b += "  ()   () (MJ/m^2)   (oC)    (oC)    (mm)   (m/s)   (hPa)   (0-1)\n";
  Day d;
  while (in.Next(&d, error)) {
    climate.Add(d);
    Line l;
    PutInt(&l, d.year, 4);
    PutChar(&l, ' ');
    PutInt(&l, DayOfYear(d.year, d.month, d.day), 4);
    // The order has to follow the title line: five values as read, then vp, then rh.
    for (int k : {kRad, kTmax, kTmin, kPrcp, kWind}) PutRight(&l, d.Text(k), 8);
    const double vp = VapourPressure(d.v[kRh], d.v[kTmax], d.v[kTmin]);
    PutTenths(&l, std::lround(vp * 10.0), 8);
    PutRight(&l, d.Text(kRh), 8);
    PutChar(&l, '\n');
    b.append(l.view());
    if (!out->MaybeFlush(error)) return false;
  }
  if (!error->empty()) return false;
  if (in.leap_days_missing()) return RefuseMissingLeapDays(st, "APSIM weather", error);
  // The flush comes first, so that the blanks are out of the buffer before their slots are
  // overwritten; the chain stops at the first failure.
  return out->Flush(error) && Fill(out, tav_slot, Printf("%6.2f", climate.MeanOfMonths()), error) &&
         Fill(out, amp_slot, Printf("%6.2f", climate.Amplitude()), error);
}

}  // namespace vork::exporter
