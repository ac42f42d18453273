// CSV daily records: a header line naming the columns, then one line per
// day. Columns are found by name; unknown columns (a "weather" category,
// for example) are ignored.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "daily_records.h"

namespace vork::stats {
namespace {

constexpr int32_t kDateColumn = kVarCount;  // pseudo variable of the date

struct ColumnName {
  const char* name;
  int32_t var;
};

// Accepted header names, compared without case and surrounding blanks.
const ColumnName kColumnNames[] = {
    {"date", kDateColumn},
    {"precipitation", kRain}, {"prcp", kRain}, {"rain", kRain}, {"precip", kRain},
    {"temp_max", kTmax}, {"tmax", kTmax},
    {"temp_min", kTmin}, {"tmin", kTmin},
    {"wind", kWindSpeed}, {"wind_speed", kWindSpeed},
    {"wind_dir", kWindDir}, {"wind_direction", kWindDir}, {"direction", kWindDir},
    {"radiation", kRad}, {"solar", kRad}, {"srad", kRad},
    {"humidity", kRh}, {"rh", kRh},
    {"dew_point", kDewPoint}, {"dewpoint", kDewPoint}, {"tdew", kDewPoint},
};

// Names for messages, by variable.
const char* const kVarNames[kVarCount] = {
    "radiation", "temp_max", "temp_min", "precipitation",
    "humidity",  "dew_point", "wind",    "wind_dir"};

// Plausible range of each variable; a value outside is taken as missing.
const float kLow[kVarCount] = {0.0f, -90.0f, -90.0f, 0.0f, 0.0f, -90.0f, 0.0f, 0.0f};
const float kHigh[kVarCount] = {900.0f, 60.0f, 60.0f, 900.0f, 1.0f, 60.0f, 100.0f, 360.0f};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// The comma after the field that starts `line`: a comma inside double
// quotes belongs to its field ("sun, then rain").
size_t FieldEnd(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ',' && !quoted) return i;
  }
  return std::string_view::npos;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    size_t comma = FieldEnd(line);
    fields.push_back(Trim(line.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool ParseInt(std::string_view s, int32_t* v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && p == s.data() + s.size();
}

// YYYY-MM-DD (or with slashes), a real calendar date.
bool ParseDate(std::string_view s, DailyRecord* r) {
  if (s.size() != 10 || (s[4] != '-' && s[4] != '/') || s[7] != s[4]) return false;
  if (!ParseInt(s.substr(0, 4), &r->year) || !ParseInt(s.substr(5, 2), &r->month) ||
      !ParseInt(s.substr(8, 2), &r->day)) {
    return false;
  }
  return r->month >= 1 && r->month <= 12 && r->day >= 1 &&
         r->day <= MonthLength(r->year, r->month);
}

bool IsMissingText(std::string_view s) {
  const std::string l = Lower(s);
  return l.empty() || l == "na" || l == "nan" || l == "null" || l == "-";
}

}  // namespace

bool ReadCsvRecords(std::string_view text, std::string_view name, ReadResult* result,
                    std::string* err) {
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty()) {
    *err = "empty input file " + std::string(name);
    return false;
  }
  const std::vector<std::string_view> header = SplitFields(lines[0]);
  std::vector<int32_t> role(header.size(), -1);
  int32_t date_index = -1;
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string h = Lower(header[i]);
    for (const ColumnName& c : kColumnNames) {
      if (h != c.name) continue;
      if (c.var == kDateColumn) {
        date_index = static_cast<int32_t>(i);
      } else if (!result->column[c.var]) {  // the first of two synonyms wins
        role[i] = c.var;
        result->column[c.var] = true;
      }
    }
  }
  const struct { bool ok; const char* what; } required[] = {
      {date_index >= 0, "date"},
      {result->column[kRain], "precipitation (precipitation, prcp or rain)"},
      {result->column[kTmax], "maximum temperature (temp_max or tmax)"},
      {result->column[kTmin], "minimum temperature (temp_min or tmin)"},
  };
  for (const auto& r : required) {
    if (!r.ok) {
      *err = std::string(name) + ": the header line names no column for " + r.what;
      return false;
    }
  }

  for (size_t n = 1; n < lines.size(); ++n) {
    const std::string where = "line " + std::to_string(n + 1) + ": ";
    if (Trim(lines[n]).empty()) continue;
    const std::vector<std::string_view> fields = SplitFields(lines[n]);
    if (fields.size() < header.size()) {
      result->notes.push_back(where + "has " + std::to_string(fields.size()) +
                              " fields, the header " + std::to_string(header.size()) +
                              "; line skipped");
      continue;
    }
    DailyRecord rec;
    rec.line = static_cast<int32_t>(n + 1);
    if (!ParseDate(fields[date_index], &rec)) {
      ++result->bad_dates;
      result->notes.push_back(where + "cannot read \"" + std::string(fields[date_index]) +
                              "\" as a date YYYY-MM-DD; line skipped");
      continue;
    }
    bool bad = false;
    for (size_t i = 0; i < header.size() && !bad; ++i) {
      const int32_t v = role[i];
      if (v < 0 || IsMissingText(fields[i])) continue;
      const std::string s(fields[i]);
      float x = 0.0f;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
      if (ec != std::errc() || p != s.data() + s.size()) {
        result->notes.push_back(where + "cannot read \"" + s + "\" as a number in column " +
                                std::string(header[i]) + "; line skipped");
        bad = true;
      } else if (x < kLow[v] || x > kHigh[v]) {
        // Above any temperature in deg C, within those in deg F.
        if ((v == kTmax || v == kTmin) && x > kHigh[v] && x < 140.0f) {
          ++result->hot_temperatures;
        }
        result->notes.push_back(where + kVarNames[v] + " " + s +
                                " is out of range; taken as missing");
      } else {
        rec.value[v] = x;
        rec.have[v] = true;
      }
    }
    if (bad) continue;
    if (rec.have[kTmax] && rec.have[kTmin] && rec.value[kTmax] < rec.value[kTmin]) {
      result->notes.push_back(where + "temp_max below temp_min; both taken as missing");
      rec.have[kTmax] = rec.have[kTmin] = false;
    }
    result->records.push_back(rec);
  }
  return true;
}

}  // namespace vork::stats
