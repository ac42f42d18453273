// Change factors: parsing of the scenario file and the changed statistics.
// The arithmetic is in double, each row stored back once in float.
#include "change_factors.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sha256.h"

namespace vork::stats {
namespace {

// Drives parsing and checking alike: `name` is matched against the header without regard to case,
// and `factor` decides both the neutral value (1 for a factor, 0 for an addition) and whether a
// cell must be above 0.
struct ColumnInfo {
  const char* name;
  bool factor;  // multiplies (must be above 0); else is added
};

// Indexed by ChangeColumn, as are the rows of ChangeFactors::value, so the order here must follow
// that enumeration.
const ColumnInfo kColumns[kChangeColumns] = {
    {"dtmax_C", false},        {"dtmin_C", false},        {"prcp_factor", true},
    {"wetdays_factor", true},  {"sd_tmax_factor", true},  {"sd_tmin_factor", true},
    {"rad_factor", true},      {"rh_delta", false},       {"wind_factor", true},
};

// Above this the program reads the two deviation rows as extremes.
constexpr double kExtremeGap = 10.0;

// tolower is undefined for negative values, hence the cast through unsigned char for bytes above
// 127.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Strips outer blanks and the carriage return of a CRLF line end first, then one pair of enclosing
// quotes; blanks inside the quotes stay, and so does a lone quote.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// n commas give n + 1 fields, empty ones included, so a cell keeps its column's position. The
// fields are views into `line` and live no longer than its text.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  while (true) {
    const size_t comma = line.find(',');
    out.push_back(Trim(line.substr(0, comma)));
    if (comma == std::string_view::npos) return out;
    line.remove_prefix(comma + 1);
  }
}

// A finite number, with an optional leading + ("+2").
bool ParseNumber(std::string_view s, double* v) {
  // from_chars takes a leading minus but no plus, so the plus is removed here; the next check then
  // keeps "+-2" from passing as -2.
  const bool plus = !s.empty() && s.front() == '+';
  if (plus) s.remove_prefix(1);
  if (s.empty() || (plus && s.front() == '-')) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  // The whole field must be used up, so "2C" fails; from_chars also reads "inf" and "nan", which
  // isfinite turns away.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(*v);
}

// Four decimals at most: 0.7f - 0.7 is 0 to the user.
std::string Number(double v) {
  char text[32];
  // Adding 0.0 turns a negative zero into a plain one: 0.7f - 0.7 is about -1.2e-8, rounds to -0
  // and would otherwise print as "-0".
  std::snprintf(text, sizeof text, "%.6g", std::round(v * 1e4) / 1e4 + 0.0);
  return text;
}

std::string KnownColumns() {
  std::string out = "month";
  for (const ColumnInfo& c : kColumns) out += std::string(", ") + c.name;
  return out;
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// One pass over the lines: the first non-blank one fixes what each field means, every later one
// fills cells, and only at the end are the cells resolved into a value per column and month. That
// way the `all` row may stand anywhere. On failure *out may be partly filled.
bool ParseChangeFactors(std::string_view text, std::string_view name, ChangeFactors* out,
                        std::string* err) {
  *out = ChangeFactors{};
  out->name = std::string(BaseName(name));
  // Taken before the byte-order mark is dropped, so that it is the hash of the text exactly as
  // given.
  out->sha256 = Sha256Hex(text);
  const std::string where = std::string(name) + " line ";
  // A spreadsheet's byte-order mark is not part of the first name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  // Cells given: index 0 is the `all` row.
  double cell[kChangeColumns][13] = {};
  // Needed beside `cell` because 0 is a valid addition and cannot mark an empty cell.
  bool set[kChangeColumns][13] = {};
  bool row_seen[13] = {};
  std::vector<int32_t> column_of;  // per field: a ChangeColumn, or -1 for month
  int32_t month_field = -1;
  int32_t line_no = 0;
  bool header = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank lines count too, so the number in a message is the one an editor shows.
    ++line_no;
    if (Trim(line).empty()) continue;
    const std::vector<std::string_view> fields = Fields(line);
    const std::string at = where + std::to_string(line_no);
    if (!header) {
      header = true;
      for (size_t i = 0; i < fields.size(); ++i) {
        const std::string lower = Lower(fields[i]);
        // -2 stands for unknown, -1 for the month column, 0 and up for a ChangeColumn.
        int32_t col = -2;
        if (lower == "month") col = -1;
        for (int32_t c = 0; c < kChangeColumns; ++c) {
          if (lower == Lower(kColumns[c].name)) col = c;
        }
        const std::string column = ", column " + std::to_string(i + 1);
        if (col == -2) {
          *err = at + column + ": unknown column \"" + std::string(fields[i]) +
                 "\" (known: " + KnownColumns() + ")";
          return false;
        }
        // Also catches a second month column, since -1 is stored in column_of like the others.
        if (std::find(column_of.begin(), column_of.end(), col) != column_of.end()) {
          *err = at + column + ": column " + std::string(fields[i]) + " given twice";
          return false;
        }
        if (col == -1) month_field = static_cast<int32_t>(i);
        // Records that the header names the column, even if all its cells turn out empty.
        if (col >= 0) out->column[col] = true;
        column_of.push_back(col);
      }
      if (month_field < 0) {
        *err = at + ": the header names no month column (it names the columns: " +
               KnownColumns() + ")";
        return false;
      }
      continue;
    }
    if (fields.size() != column_of.size()) {
      *err = at + ": " + std::to_string(fields.size()) + " fields, the header has " +
             std::to_string(column_of.size());
      return false;
    }
    const std::string_view month_text = fields[month_field];
    // from_chars leaves m alone when it finds no number, and the pointer test refuses trailing
    // text such as "3x". A typed 0 is refused too, so index 0 is reached by `all` alone.
    int32_t m = -1;
    if (Lower(month_text) == "all") {
      m = 0;
    } else {
      auto [p, ec] = std::from_chars(month_text.data(), month_text.data() + month_text.size(), m);
      if (ec != std::errc() || p != month_text.data() + month_text.size() || m < 1 || m > 12) {
        *err = at + ", column " + std::to_string(month_field + 1) + ": month \"" +
               std::string(month_text) + "\" is neither 1-12 nor all";
        return false;
      }
    }
    if (row_seen[m]) {
      *err = at + ": " + (m == 0 ? std::string("a second all row")
                                 : "month " + std::to_string(m) + " given twice");
      return false;
    }
    row_seen[m] = true;
    for (size_t i = 0; i < fields.size(); ++i) {
      const int32_t c = column_of[i];
      // An empty cell stays unset and later takes the value of the `all` row, or the neutral one.
      if (c < 0 || fields[i].empty()) continue;
      const std::string column =
          ", column " + std::to_string(i + 1) + " (" + kColumns[c].name + ")";
      double v;
      if (!ParseNumber(fields[i], &v)) {
        *err = at + column + ": \"" + std::string(fields[i]) + "\" is not a number";
        return false;
      }
      // Written as !(v > 0) so that 0 is refused along with negatives.
      if (kColumns[c].factor && !(v > 0)) {
        *err = at + column + ": a factor must be above 0, not " + std::string(fields[i]);
        return false;
      }
      cell[c][m] = v;
      set[c][m] = true;
    }
  }
  // Reached for a text of nothing but blank lines. A header without any rows passes and leaves
  // every value neutral.
  if (!header) {
    *err = std::string(name) + ": empty: a header line of column names is needed";
    return false;
  }
  for (int32_t c = 0; c < kChangeColumns; ++c) {
    const double none = kColumns[c].factor ? 1.0 : 0.0;
    for (int32_t m = 1; m <= 12; ++m) {
      // The month's own cell wins over the `all` row, and that over no change: with prcp_factor
      // 1.1 for all and 1.3 for month 7, July gets 1.3 and the other months 1.1.
      out->value[c][m] = set[c][m] ? cell[c][m] : set[c][0] ? cell[c][0] : none;
    }
  }
  return true;
}

bool ReadChangeFactors(const std::string& path, ChangeFactors* out, std::string* err) {
  std::error_code ec;
  // Some systems open a directory as a stream and fail only on reading, so it is told apart first.
  // With `ec` the test does not throw; a path that does not exist gives false and fails at the
  // open below.
  if (std::filesystem::is_directory(path, ec)) {
    *err = "the change factors " + path + " is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) {
    text << in.rdbuf();
    // The copy swallows a read error; trying once more shows it as badbit.
    in.peek();
  }
  // A failed open sets failbit, not badbit, so both tests are needed. An empty file passes here
  // and is refused by ParseChangeFactors.
  if (!in.is_open() || in.bad()) {
    *err = "cannot read the change factors " + path;
    return false;
  }
  return ParseChangeFactors(text.str(), path, out, err);
}

std::string ScenarioText(const ChangeFactors& change) {
  return change.name + " (SHA-256 " + change.sha256.substr(0, 16) + ")";
}

// Every new value is computed from the untouched *st and stored in the copy `out`, which replaces
// *st only after all months have passed. A refusal therefore leaves both *st and *notes as they
// were.
bool ApplyChange(const ChangeFactors& change, MonthlyStats* st, std::vector<std::string>* notes,
                 std::string* err) {
  const auto& v = change.value;
  const double T = st->threshold;
  MonthlyStats out = *st;
  for (int32_t m = 1; m <= 12; ++m) {
    const std::string month = kMonthNames[m - 1];
    // Sets the message and returns false, so that a check can end the function with `return
    // refuse(...)`.
    auto refuse = [&](const std::string& what) {
      *err = change.name + ": " + month + ": " + what;
      return false;
    };
    out.tmax_mean(m) = static_cast<float>(st->tmax_mean(m) + v[kDtmax][m]);
    out.tmin_mean(m) = static_cast<float>(st->tmin_mean(m) + v[kDtmin][m]);
    if (out.tmin_mean(m) > out.tmax_mean(m)) {
      return refuse("the changed mean minimum " + Number(out.tmin_mean(m)) +
                    " deg C is above the changed mean maximum " + Number(out.tmax_mean(m)) +
                    " deg C (dtmax_C " + Number(v[kDtmax][m]) + ", dtmin_C " +
                    Number(v[kDtmin][m]) + ")");
    }
    out.tmax_sd(m) = static_cast<float>(st->tmax_sd(m) * v[kSdTmaxFactor][m]);
    out.tmin_sd(m) = static_cast<float>(st->tmin_sd(m) * v[kSdTminFactor][m]);
    // Tested only where a factor changes a deviation; a record whose own rows already lie that far
    // apart passes as it is.
    if ((v[kSdTmaxFactor][m] != 1 || v[kSdTminFactor][m] != 1) &&
        out.tmax_sd(m) - out.tmin_sd(m) > kExtremeGap) {
      return refuse("the deviation of Tmax (" + Number(out.tmax_sd(m)) +
                    ") would exceed that of Tmin (" + Number(out.tmin_sd(m)) +
                    ") by more than 10: vork would read them as extreme temperatures");
    }

    const double pf = v[kPrcpFactor][m], wf = v[kWetDaysFactor][m];
    out.rain(m) = static_cast<float>(st->rain(m) * pf);
    if (wf != 1) {
      // The limit is the month's length in the record: 20 wet days times 1.6 make 32 and are
      // refused.
      const double wet = st->wet_days(m) * wf;
      if (wet > st->length(m)) {
        return refuse("wetdays_factor " + Number(wf) + " makes " + Number(wet) +
                      " wet days in a month of " + Number(st->length(m)) + " days");
      }
      out.wet_days(m) = static_cast<float>(wet);
      // The chain's stationary wet fraction P(W|D) / (1 - r) scales with the
      // wet days and its lag-one correlation r = P(W|W) - P(W|D) stays: so
      // P(W|D) scales and P(W|W) keeps its distance. Without a wet day
      // followed by another, P(W|W) is missing (0) and stays so.
      const double pwd = st->p_wet_dry(m), pww = st->p_wet_wet(m);
      const double pwd2 = pwd * wf;
      // With P(W|D) 0.2, P(W|W) 0.5 and a factor of 1.2 the pair becomes 0.24 and 0.54. The
      // difference stays 0.3, and the wet fraction goes from 0.2 / 0.7 = 0.286 to 0.24 / 0.7 =
      // 0.343, which is 1.2 times as much.
      const double pww2 = st->after_wet(m) > 0 ? pwd2 + (pww - pwd) : pww;
      // P(W|W) can also fall below 0 when it starts under P(W|D): 0.4 and 0.3 with a factor of 0.2
      // give 0.08 and -0.02.
      for (const auto& [p, label] : {std::pair{pwd2, "P(W|D)"}, std::pair{pww2, "P(W|W)"}}) {
        if (p < 0 || p > 1) {
          return refuse("wetdays_factor " + Number(wf) + " makes " + label + " " + Number(p) +
                        ": a probability must stay within 0..1");
        }
      }
      out.p_wet_dry(m) = static_cast<float>(pwd2);
      out.p_wet_wet(m) = static_cast<float>(pww2);
    }
    // The amount per wet day follows from the two: its excess over the
    // threshold scales by b, so every wet day stays wet and the skew of the
    // kept amounts is kept; their coefficient of variation moves a little
    // with the share the threshold holds of the mean.
    const double a = pf / wf;
    MonthlyStats::Amounts& am = out.amounts[m];
    // Equal factors for rain and wet days mean more or fewer days of the same size, so the amounts
    // stay. am.n is not scaled in any case: it remains the number of amounts the record holds.
    if (a != 1 && am.n > 0) {
      const double mean = am.s1 / am.n, d = mean - T, mean2 = a * mean;
      if (!(mean2 > T)) {
        return refuse("prcp_factor / wetdays_factor = " + Number(a) +
                      " makes the mean amount of a wet day " + Number(mean2) +
                      " mm, not above the wet-day threshold of " + Number(T) + " mm");
      }
      double u1, u2, u3;  // power sums of the new excesses over T
      // Guards the division by d when the mean excess is practically nil.
      if (d > 1e-9 * std::max(T, 1.0)) {
        // The map x -> T + b (x - T) keeps T in place and moves the mean to mean2. With T = 1,
        // mean 6 and a = 1.2, mean2 is 7.2 and b = 6.2 / 5 = 1.24.
        const double b = (mean2 - T) / d;
        // The brackets expand the sums of (x - T), its square and its cube from the raw sums, so
        // no single amounts are needed; the k-th power sum scales with b to the k.
        u1 = b * (am.s1 - am.n * T);
        u2 = b * b * (am.s2 - 2.0 * T * am.s1 + am.n * T * T);
        u3 = b * b * b * (am.s3 - 3.0 * T * am.s2 + 3.0 * T * T * am.s1 - am.n * T * T * T);
        // Shifting by T does not alter a deviation, so it scales by b, not by a.
        out.rain_sd(m) = static_cast<float>(st->rain_sd(m) * b);
      } else {
        // Every amount at the threshold: they all move to the new mean.
        const double e = mean2 - T;
        u1 = am.n * e;
        u2 = am.n * e * e;
        u3 = am.n * e * e * e;
      }
      // Back from excesses to raw power sums by expanding (T + u) to its powers. Amounts 3 and 5
      // with T = 1 and a = 1.5 have u1 = 10 after scaling, so s1 = 2 + 10 = 12, twice the new mean
      // of 6.
      am.s1 = am.n * T + u1;
      am.s2 = am.n * T * T + 2.0 * T * u1 + u2;
      am.s3 = am.n * T * T * T + 3.0 * T * T * u1 + 3.0 * T * u2 + u3;
      out.rain_mean(m) = static_cast<float>(mean2);
    }

    out.rad(m) = static_cast<float>(st->rad(m) * v[kRadFactor][m]);
    // Refuses only a factor that carries the row across 100; a row already above it is scaled and
    // stays above or not as the factor has it.
    if (st->rad(m) <= 100.0f && out.rad(m) > 100.0f) {
      return refuse("rad_factor " + Number(v[kRadFactor][m]) + " makes the mean radiation " +
                    Number(out.rad(m)) + " MJ/m2: vork would read a row above 100 as langleys");
    }
    out.wind(m) = static_cast<float>(st->wind(m) * v[kWindFactor][m]);
    const double dh = v[kRhDelta][m];
    if (dh != 0 && st->dew_points) {
      return refuse("rh_delta changes relative humidity, but the record gives dew points "
                    "(row TDP): give relative humidity, or leave rh_delta out");
    }
    // A humidity of 0 means the record has none; it is left at 0 and reported after the loop.
    if (dh != 0 && st->humidity(m) > 0) {
      const double h = st->humidity(m) + dh;
      if (!(h > 0) || h > 1) {
        return refuse("rh_delta " + Number(dh) + " makes the mean humidity " + Number(h) +
                      ": a fraction must stay above 0 and at most 1");
      }
      out.humidity(m) = static_cast<float>(h);
    }
  }
  // A row the record lacks stays missing (0), for the program to estimate.
  struct Unused {
    // Pairs a column with the record's row it acts on. The rows point into *st, which still holds
    // the unchanged record in this loop.
    ChangeColumn column;
    const F12* row;
    const char* what;
  };
  for (const Unused& u : {Unused{kRadFactor, &st->rad, "radiation"},
                          Unused{kRhDelta, &st->humidity, "humidity"},
                          Unused{kWindFactor, &st->wind, "wind speed"}}) {
    const double none = kColumns[u.column].factor ? 1.0 : 0.0;
    bool changes = false, missing = false;
    for (int32_t m = 1; m <= 12; ++m) {
      if (v[u.column][m] == none) continue;
      changes = true;
      // Only months with a change count, and however many of them lack data, the column gets a
      // single note. The scenario is still applied.
      missing = missing || (*u.row)(m) == 0.0f;
    }
    if (changes && missing) {
      notes->push_back(std::string(kColumns[u.column].name) + " not applied where the record " +
                       "has no " + u.what + " (written as 0, estimated by the program)");
    }
  }
  *st = out;
  return true;
}

}  // namespace vork::stats
