// CSV daily records: a header line naming the columns, then one line per
// day. Columns are found by name; unknown columns (a "weather" category)
// are ignored. A national service's X_ATTRIBUTES column beside a value
// column X holds its flags; a quality flag there means the value failed
// the service's checks. Fields are separated by commas, or by semicolons,
// tabs or blanks, which leave the comma free to be a decimal mark.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <string>

#include "csv_header.h"
#include "daily_records.h"

namespace vork::stats {
namespace {

// Names for messages, by variable.
const char* const kVarNames[kVarCount] = {
    "radiation", "temp_max", "temp_min", "precipitation",
    "humidity",  "dew_point", "wind",    "wind_dir"};

// Plausible range of each variable; a value outside is taken as missing.
const float kLow[kVarCount] = {0.0f, -90.0f, -90.0f, 0.0f, 0.0f, -90.0f, 0.0f, 0.0f};
const float kHigh[kVarCount] = {900.0f, 60.0f, 60.0f, 900.0f, 1.0f, 60.0f, 100.0f, 360.0f};

bool ParseInt(std::string_view s, int32_t* v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && p == s.data() + s.size();
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(),
                                   [](unsigned char c) { return std::isdigit(c) != 0; });
}

// YYYY-MM-DD, YYYY/MM/DD or YYYYMMDD, a real calendar date. Otherwise
// *why says what is wrong with it, for the line's note.
bool ParseDate(std::string_view s, DailyRecord* r, std::string* why) {
  std::string_view y, m, d;
  if (s.size() == 10 && (s[4] == '-' || s[4] == '/') && s[7] == s[4]) {
    y = s.substr(0, 4), m = s.substr(5, 2), d = s.substr(8, 2);
  } else if (s.size() == 8) {
    y = s.substr(0, 4), m = s.substr(4, 2), d = s.substr(6, 2);
  }
  if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) {
    // 03/04/2012: the 3rd of April or the 4th of March, by the exporter's locale.
    const bool day_first = s.size() >= 8 && s.size() <= 10 && AllDigits(s.substr(s.size() - 4)) &&
                           s.find_first_of("/.-") < 3;
    *why = day_first ? " as a date: day and month before the year cannot be told apart; "
                       "write dates as YYYY-MM-DD"
                     : " as a date YYYY-MM-DD (or YYYYMMDD, YYYY/MM/DD)";
    return false;
  }
  ParseInt(y, &r->year);
  ParseInt(m, &r->month);
  ParseInt(d, &r->day);
  if (r->month >= 1 && r->month <= 12 && r->day >= 1 &&
      r->day <= MonthLength(r->year, r->month)) {
    return true;
  }
  *why = r->month == 2 && r->day == 29 ? " as a date: " + std::string(y) + " is not a leap year"
                                       : " as a date: no such day in the calendar";
  return false;
}

// Codes of a missing value that are no number.
bool IsMissingText(std::string_view s) {
  const std::string l = Lower(s);
  return l.empty() || l == "na" || l == "n/a" || l == "nan" || l == "null" || l == "-" ||
         l == "--" || l == "m" || l == "missing";
}

// A trace of precipitation, too little to measure: a dry day.
bool IsTrace(std::string_view s) {
  const std::string l = Lower(s);
  return l == "t" || l == "tr" || l == "trace";
}

// A number, with a decimal comma where commas do not separate the fields.
template <typename Real>
bool ParseNumber(std::string_view field, char separator, Real* x) {
  std::string s(field);
  if (separator != ',' && std::count(s.begin(), s.end(), ',') == 1 &&
      s.find('.') == std::string::npos) {
    s[s.find(',')] = '.';
  }
  if (s.size() > 1 && s[0] == '+') s.erase(0, 1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *x);
  return ec == std::errc() && p == s.data() + s.size();
}

// A value of a column whose header names another unit, in the unit read:
// parsed and converted in double so that 81.3 % gives the float that 0.813
// does, and 50 deg F the float of 10.
bool ParseConverted(std::string_view field, char separator, Conversion from, float* x) {
  double given = 0.0;
  if (!ParseNumber(field, separator, &given)) return false;
  *x = static_cast<float>(Convert(from, given));
  return true;
}

// Notes of one kind (a column's missing-value code, most often) are named
// for the first few lines and then counted, so that a record's -9999 on
// every tenth day does not bury the notes and warnings after them.
class KindNotes {
 public:
  explicit KindNotes(std::vector<std::string>* notes) : notes_(notes) {}
  void Add(const std::string& kind, std::string note) {
    int32_t& n = count_[kind];
    if (n++ < kNamed) notes_->push_back(std::move(note));
  }
  void Summarise() const {
    for (const auto& [kind, n] : count_) {
      if (n > kNamed) {
        notes_->push_back(std::to_string(n - kNamed) + " more line(s) where " + kind +
                          " (" + std::to_string(n) + " in all)");
      }
    }
  }

 private:
  static constexpr int32_t kNamed = 3;
  std::vector<std::string>* notes_;
  std::map<std::string, int32_t> count_;
};


// The columns a national service's export gives in the unit system chosen
// when the data were ordered, and what standard units make of them.
Conversion StandardUnit(int32_t role) {
  switch (role) {
    case kRain: return Conversion::kInch;
    case kTmax: case kTmin: case kDewPoint: return Conversion::kFahrenheit;
    case kWindSpeed: return Conversion::kMilePerHour;
    default: return Conversion::kNone;
  }
}

// A Climate Data Online export: its STATION and DATE columns and the
// element codes as column names.
bool IsServiceExport(const std::vector<std::string_view>& header) {
  bool station = false, date = false, element = false;
  for (std::string_view field : header) {
    const std::string l = Lower(field);
    station = station || l == "station";
    date = date || l == "date";
    element = element || l == "prcp" || l == "tmax" || l == "tmin" || l == "awnd";
  }
  return station && date && element;
}

// One CSV file read in its steps: the header's columns, their units, the
// columns a day needs, then day after day.
class CsvReader {
 public:
  CsvReader(std::string_view text, std::string_view name, ReadResult* result, std::string* err,
            char separator, size_t header_index, UnitSystem units)
      : lines_(SplitLines(text)), name_(name), result_(result), err_(err),
        separator_(separator), header_index_(header_index), units_(units) {}

  bool Read() {
    if (lines_.size() <= header_index_) {
      *err_ = "empty input file " + std::string(name_);
      return false;
    }
    header_line_ = "line " + std::to_string(header_index_ + 1);
    if (header_index_ > 0) {
      result_->notes.push_back((header_index_ == 1 ? "line 1" : "lines 1-" +
                                                               std::to_string(header_index_)) +
                               " above the header (" + header_line_ + ") skipped");
    }
    header_ = SplitFields(lines_[header_index_], separator_);
    ClassifyColumns();
    if (!RefuseUnstatedExport()) return false;
    std::vector<std::string> conversion_notes = TakeConvertedColumns();
    if (!RefuseWrongUnits()) return false;
    FindFlagColumns();
    if (!RequireColumns()) return false;
    result_->notes.insert(result_->notes.end(), conversion_notes.begin(), conversion_notes.end());

    KindNotes kind_notes(&result_->notes);
    for (size_t n = header_index_ + 1; n < lines_.size(); ++n) {
      if (!ReadDay(n, &kind_notes)) return false;
    }
    kind_notes.Summarise();
    return true;
  }

 private:
  // What each header field names: the first column of each variable in the
  // unit read, and apart from them the columns in a unit to convert or in
  // one not read.
  void ClassifyColumns() {
    role_.assign(header_.size(), -1);
    conversion_.assign(header_.size(), Conversion::kNone);
    std::fill(std::begin(converted_), std::end(converted_), -1);
    std::fill(std::begin(wrong_unit_), std::end(wrong_unit_), -1);
    int32_t time_index = -1;
    for (size_t i = 0; i < header_.size(); ++i) {
      long_form_ = long_form_ || Lower(header_[i]) == "element";
      HeaderField f = ClassifyHeaderField(header_[i]);
      if (f.role >= 0 && f.unit.empty() && StandardUnit(f.role) != Conversion::kNone) {
        unstated_.emplace_back(header_[i]);
        if (units_ == UnitSystem::kStandard) f.conversion = StandardUnit(f.role);
      }
      const int32_t at = static_cast<int32_t>(i);
      if (f.role == kDateColumn) {
        date_index_ = at;
      } else if (f.role == kTimeColumn) {
        if (time_index < 0) time_index = at;
      } else if (f.role == kStationColumn) {
        station_index_ = at;
      } else if (f.role == kMeanTempColumn) {
        mean_temperature_ = true;
      } else if (f.role >= 0 && f.conversion != Conversion::kNone) {
        if (converted_[f.role] < 0) converted_[f.role] = at;
        conversion_[i] = f.conversion;
      } else if (f.role >= 0 && !f.unit_agrees) {
        if (wrong_unit_[f.role] < 0) wrong_unit_[f.role] = at;
      } else if (f.role >= 0 && !result_->column[f.role]) {  // the first of two synonyms wins
        role_[i] = f.role;
        result_->column[f.role] = true;
      }
    }
    // A portal's "time" holds the dates; beside a "date" it is a clock time.
    if (date_index_ < 0) date_index_ = time_index;
  }

  // The export's two unit systems differ in every column read but the
  // directions, and nothing in the file tells them apart.
  bool RefuseUnstatedExport() {
    if (units_ != UnitSystem::kUnstated || unstated_.empty() || !IsServiceExport(header_)) {
      return true;
    }
    std::string columns;
    for (const std::string& c : unstated_) columns += (columns.empty() ? "" : ", ") + c;
    *err_ = std::string(name_) +
            ": a NOAA Climate Data Online export does not say its units, and its columns " +
            columns + " are mm, deg C and m/s in its metric form but inches, deg F and mph in "
            "its standard form; give --units metric or --units standard as chosen when the "
            "data were ordered (the order's units setting, Metric or Standard), or name the "
            "units in the header (\"TMAX (degF)\")";
    return false;
  }

  // A column in the unit read goes before one that needs converting. The
  // notes are given once the header is known to be read.
  std::vector<std::string> TakeConvertedColumns() {
    std::vector<std::string> notes;
    for (int32_t v = 0; v < kVarCount; ++v) {
      if (converted_[v] < 0 || result_->column[v]) continue;
      role_[converted_[v]] = v;
      result_->column[v] = true;
      result_->converted[v] = true;
      const bool by_option = ClassifyHeaderField(header_[converted_[v]]).unit.empty();
      notes.push_back(std::string(header_[converted_[v]]) + ": converted from " +
                      ConversionText(conversion_[converted_[v]]) +
                      (by_option ? " (--units standard)" : ""));
    }
    return notes;
  }

  // A column in another unit would be a silent misread: converted by hand
  // or left out, never taken as it is. Without a date column that is what
  // is said.
  bool RefuseWrongUnits() {
    if (date_index_ < 0) return true;
    for (int32_t v = 0; v < kVarCount; ++v) {
      if (wrong_unit_[v] < 0 || result_->column[v]) continue;
      const HeaderField f = ClassifyHeaderField(header_[wrong_unit_[v]]);
      *err_ = std::string(name_) + ": the header line (" + header_line_ + ") gives column \"" +
              std::string(header_[wrong_unit_[v]]) + "\" in \"" + f.unit +
              "\": vork-stats reads " + kVarNames[v] + " in " + NeededUnit(v) +
              "; convert the values first";
      return false;
    }
    return true;
  }

  // Flags beside a value column: "measurement,quality,source[,time]".
  void FindFlagColumns() {
    flags_.assign(header_.size(), -1);
    for (size_t i = 0; i < header_.size(); ++i) {
      if (role_[i] < 0) continue;
      const std::string attributes = Lower(header_[i]) + "_attributes";
      for (size_t j = 0; j < header_.size(); ++j) {
        if (Lower(header_[j]) == attributes) flags_[i] = static_cast<int32_t>(j);
      }
    }
  }

  // The date, precipitation and both temperatures.
  bool RequireColumns() {
    // A daily mean is no substitute: the program draws maxima and minima.
    const char* const mean_only =
        mean_temperature_ ? "; a daily mean temperature (TAVG) is not enough: the program needs "
                            "the daily maximum and minimum"
                          : "";
    // One line per day and variable, as some services deliver, in tenths.
    const char* const by_element =
        long_form_ ? "; the file has a line per variable (ELEMENT): vork-stats needs a line per "
                     "day with a column for each, in mm and deg C"
                   : "";
    const struct { bool ok; const char* what; const char* why; } required[] = {
        {date_index_ >= 0, "date", ""},
        {result_->column[kRain], "precipitation (precipitation, prcp or rain)", by_element},
        {result_->column[kTmax], "maximum temperature (temp_max or tmax)", mean_only},
        {result_->column[kTmin], "minimum temperature (temp_min or tmin)", mean_only},
    };
    for (const auto& r : required) {
      if (!r.ok) {
        *err_ = std::string(name_) + ": the header line (" + header_line_ +
                ") names no column for " + r.what + r.why;
        // Title or comment lines above a header are looked through this far.
        if (header_index_ == 0 && r.what == required[0].what && lines_.size() > 1) {
          *err_ += ", nor does any line up to line " + std::to_string(kHeaderSearchLines) +
                   " name a date and a precipitation column";
        }
        return false;
      }
    }
    return true;
  }

  // Line n (0-based): a record, or a note and nothing. False with *err_ set
  // when the file cannot be read on.
  bool ReadDay(size_t n, KindNotes* kind_notes) {
    const std::string where = "line " + std::to_string(n + 1) + ": ";
    if (TrimField(lines_[n]).empty()) return true;
    const std::vector<std::string_view> fields = SplitFields(lines_[n], separator_);
    // Fields beyond the header's are allowed when empty (a trailing
    // separator); others mean the columns have shifted.
    const bool extra = std::any_of(fields.begin() + std::min(fields.size(), header_.size()),
                                   fields.end(), [](std::string_view f) { return !f.empty(); });
    if (fields.size() < header_.size() || extra) {
      result_->notes.push_back(where + "has " + std::to_string(fields.size()) +
                               " fields, the header " + std::to_string(header_.size()) +
                               "; line skipped");
      return true;
    }
    if (!SameStation(fields, n)) return false;
    DailyRecord rec;
    rec.line = static_cast<int32_t>(n + 1);
    std::string why;
    if (!ParseDate(fields[date_index_], &rec, &why)) {
      ++result_->bad_dates;
      result_->notes.push_back(where + "cannot read \"" + std::string(fields[date_index_]) +
                               "\"" + why + "; line skipped");
      return true;
    }
    bool hot = false;  // a temperature above any in deg C, within those in deg F
    for (size_t i = 0; i < header_.size(); ++i) {
      if (!ReadValue(fields, i, where, &rec, &hot, kind_notes)) return true;
    }
    if (hot) ++result_->hot_days[rec.month];
    if (rec.have[kTmax] && rec.have[kTmin] && rec.value[kTmax] < rec.value[kTmin]) {
      kind_notes->Add("temp_max is below temp_min",
                      where + "temp_max below temp_min; both taken as missing");
      rec.have[kTmax] = rec.have[kTmin] = false;
    }
    result_->records.push_back(rec);
    return true;
  }

  // Two stations' days would be merged into one climate.
  bool SameStation(const std::vector<std::string_view>& fields, size_t n) {
    if (station_index_ < 0 || fields[station_index_].empty()) return true;
    const std::string_view s = fields[station_index_];
    if (station_.empty()) {
      station_ = s;
      station_line_ = static_cast<int32_t>(n + 1);
      return true;
    }
    if (s == station_) return true;
    *err_ = std::string(name_) + " holds more than one station: " + station_ + " on line " +
            std::to_string(station_line_) + ", " + std::string(s) + " on line " +
            std::to_string(n + 1) + "; give vork-stats one station's records";
    return false;
  }

  // The value of column i into *rec: missing, failed its quality flag, out
  // of range (noted, the day kept) or read. False when it holds no number:
  // the line is skipped.
  bool ReadValue(const std::vector<std::string_view>& fields, size_t i, const std::string& where,
                 DailyRecord* rec, bool* hot, KindNotes* kind_notes) {
    const int32_t v = role_[i];
    if (v < 0 || IsMissingText(fields[i])) return true;
    if (flags_[i] >= 0) {
      std::string_view quality = fields[flags_[i]];  // the second flag
      const size_t comma = quality.find(',');
      quality = comma == std::string_view::npos ? "" : quality.substr(comma + 1);
      quality = TrimField(quality.substr(0, quality.find(',')));
      if (!quality.empty()) {
        kind_notes->Add(std::string(header_[i]) + " failed the quality check",
                        where + std::string(header_[i]) + " " + std::string(fields[i]) +
                            " failed the source's quality check (flag " + std::string(quality) +
                            " in " + std::string(header_[flags_[i]]) + "); taken as missing");
        return true;
      }
    }
    if (v == kRain && IsTrace(fields[i])) {
      rec->value[v] = 0.0f;
      rec->have[v] = true;
      return true;
    }
    const std::string s(fields[i]);
    float x = 0.0f;
    const Conversion from = conversion_[i];
    if (!(from != Conversion::kNone ? ParseConverted(s, separator_, from, &x)
                                    : ParseNumber(s, separator_, &x))) {
      kind_notes->Add(std::string(header_[i]) + " holds no number",
                      where + "cannot read \"" + s + "\" as a number in column " +
                          std::string(header_[i]) + "; line skipped");
      return false;
    }
    if (!(x >= kLow[v] && x <= kHigh[v])) {  // NaN too
      // Above any temperature in deg C, within those in deg F; a unit the
      // header names is not guessed at.
      if ((v == kTmax || v == kTmin) && x > kHigh[v] && x < 140.0f && from == Conversion::kNone) {
        ++result_->hot_temperatures;
        *hot = true;
      }
      if (v == kRh && x > 1.0f && x <= 100.0f && from == Conversion::kNone) {
        ++result_->percent_humidity;
      }
      const std::string column =
          from == Conversion::kNone ? "" : " in column " + std::string(header_[i]);
      kind_notes->Add(std::string(kVarNames[v]) + " is out of range",
                      where + kVarNames[v] + " " + s + column +
                          " is out of range; taken as missing");
      return true;
    }
    rec->value[v] = x;
    rec->have[v] = true;
    return true;
  }

  const std::vector<std::string_view> lines_;
  const std::string_view name_;
  ReadResult* const result_;
  std::string* const err_;
  const char separator_;
  const size_t header_index_;
  const UnitSystem units_;
  std::string header_line_;  // "line N" of the header, for messages

  std::vector<std::string_view> header_;
  std::vector<int32_t> role_;             // the variable each column gives, or -1
  std::vector<Conversion> conversion_;    // the unit each is converted from
  std::vector<int32_t> flags_;            // its flags column, or -1
  int32_t converted_[kVarCount];   // the first column of a variable in a unit converted
  int32_t wrong_unit_[kVarCount];  // the first column of a variable in a unit not read
  // Columns of a unit-dependent quantity whose header names no unit.
  std::vector<std::string> unstated_;
  int32_t date_index_ = -1, station_index_ = -1;
  bool mean_temperature_ = false, long_form_ = false;
  std::string station_;  // of the first line that names one
  int32_t station_line_ = 0;
};

}  // namespace

bool ReadCsvRecords(std::string_view text, std::string_view name, ReadResult* result,
                    std::string* err, char separator, size_t header_index, UnitSystem units) {
  return CsvReader(text, name, result, err, separator, header_index, units).Read();
}

}  // namespace vork::stats
