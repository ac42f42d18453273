/*
 * Turns the text of a comma-separated table into checked Station records, stopping at the first
 * fault with a message that names the line and, where one is to blame, the column.
 * ReadStationTable loads the whole file, takes the first line that is neither blank nor a comment
 * as the header, and maps each column name to its position. For each later line SplitFields cuts
 * the cells, a RowReader looks them up by column name, and ReadRow checks them and fills in the
 * command-line defaults. Column numbers kept in each Station let FileCell point back to a cell
 * after reading is done.
 */
#include "setup/station_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "common/calendar.h"

namespace vork::setup {

namespace {

struct Column {
  const char* name;
  const char* what;  // for the list of columns in a message
};

// Every column the table may have; the first four are required.
constexpr Column kColumns[] = {
    {"name", "station name, 1-20 characters"},
    {"latitude", "degrees north, -90..90"},
    {"longitude", "degrees east, -180..180"},
    {"elevation_m", "metres, -500..9000"},
    {"record", "observed daily record for vork-stats"},
    {"statistics", "an existing WPM1 statistics file"},
    {"wind", "an existing wind file; with record, one for a record without wind speeds"},
    {"calm", "yes: 0 m/s for a record without wind speeds"},
    {"units", "metric or standard, of a record whose header names none"},
    {"years", "years to simulate"},
    {"begin", "begin date YYYY-MM-DD"},
    {"leap_years", "considered or ignored"},
    {"observed", "observed daily weather file"},
    {"observed_code", "digits of the observed variables"},
    {"seed_cycle", "0-9999"},
    {"rain_fraction_factor", "factor on the half-hour rain fraction"},
    {"p5mx_years", "years behind the largest half-hour rainfalls"},
    {"wet_dry_coefficient", "0.3-0.95"},
    {"rain_exponent", "exponential rainfall exponent"},
    {"wind_exponent", "wind speed exponent"},
    {"title", "first title line of the site file"},
};
// Counts the leading entries of kColumns that the header check insists on, so those four must stay
// first in the array.
constexpr int kRequired = 4;

// Drops spaces and tabs at both ends and keeps those inside: "  a b " becomes "a b", and a string
// of blanks becomes empty.
std::string Trim(std::string s) {
  const char* blank = " \t";
  s.erase(0,
          s.find_first_not_of(blank) == std::string::npos ? s.size() : s.find_first_not_of(blank));
  const size_t last = s.find_last_not_of(blank);
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7F have where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The fields of one CSV line: commas separate, double quotes enclose a
// field (a doubled quote inside stands for one), blanks around are dropped.
bool SplitFields(const std::string& line, std::vector<std::string>* fields) {
  fields->clear();
  std::string f;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote must be tested before the closing one, or the first of the pair would
      // end the field. Inside quotes, a""b gives a"b.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        f += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        f += c;
      }
    } else if (c == '"' && Trim(f).empty()) {
      // A quote opens a field only when nothing but blanks stands before it, and those blanks are
      // dropped. Later in a field it is an ordinary character, so 5" pipe keeps its quote.
      f.clear();
      quoted = true;
    } else if (c == ',') {
      fields->push_back(Trim(f));
      f.clear();
    } else {
      f += c;
    }
  }
  // The last field has no comma after it and is added here, so "a,b," gives three fields, the last
  // one empty.
  fields->push_back(Trim(f));
  // The caller passes one line at a time, so a quoted field cannot run over a line break; a quote
  // still open here is an error.
  return !quoted;
}

// Gives one row's cells by column name and keeps the message of a failed check. It holds
// references to the table name, the fields and the column map, so it must not outlive them;
// ReadStationTable makes a new one for each row because the fields vector is refilled for every
// line.
class RowReader {
 public:
  RowReader(const std::string& table, int32_t line, const std::vector<std::string>& fields,
            const std::map<std::string, int>& columns)
      : table_(table), line_(line), fields_(fields), columns_(columns) {}

  bool Has(const char* column) const { return !Field(column).empty(); }
  // An absent column and a row too short to reach it both read as an empty cell. The static empty
  // string gives the returned reference something lasting to point to.
  const std::string& Field(const char* column) const {
    static const std::string kNone;
    auto it = columns_.find(column);
    if (it == columns_.end() || it->second >= static_cast<int>(fields_.size())) return kNone;
    return fields_[it->second];
  }
  // Counts from 1, as a user counts columns, while the map holds positions from 0. The result 0 is
  // therefore free to mean that the table has no such column.
  int32_t ColumnNumber(const char* column) const {
    auto it = columns_.find(column);
    return it == columns_.end() ? 0 : it->second + 1;
  }
  // "TABLE: line 7, column 3 (latitude): <what>"
  // A value the table has no column for came from the command line.
  bool Fail(const char* column, const std::string& what) {
    const int32_t n = ColumnNumber(column);
    error_ = table_ + ": line " + std::to_string(line_) +
             (n > 0 ? ", column " + std::to_string(n) + " (" + column + ")"
                    : " (--" + std::string(column) + ")") +
             ": " + what;
    return false;
  }
  // A real in [low, high], rounded to `decimals`; *v unchanged when empty.
  bool Real(const char* column, double low, double high, int decimals, double* v) {
    const std::string& s = Field(column);
    if (s.empty()) return true;
    char* end = nullptr;
    const double x = std::strtod(s.c_str(), &end);
    // Decimal only: strtod would take "0x10" for 16.
    if (end == s.c_str() || *end != '\0' || !std::isfinite(x) ||
        s.find_first_of("xX") != std::string::npos) {
      return Fail(column, "\"" + s + "\" is not a number");
    }
    // The range is tested before rounding. The callers' limits have at most two decimals and they
    // round to two, so rounding cannot carry a value past a limit: 89.996 becomes 90, while 90.004
    // is refused.
    if (x < low || x > high) {
      return Fail(column, s + " is outside " + Number(low) + ".." + Number(high));
    }
    const double scale = std::pow(10.0, decimals);
    *v = std::round(x * scale) / scale + 0.0;  // + 0.0: -0.004 is written 0.00, not -0.00
    return true;
  }
  bool Int(const char* column, int32_t low, int32_t high, int32_t* v) {
    const std::string& s = Field(column);
    if (s.empty()) return true;
    char* end = nullptr;
    // A number too long for a long comes back as the largest or smallest long, which the range
    // check below then refuses.
    const long x = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0')
      return Fail(column, "\"" + s + "\" is not a whole number");
    if (x < low || x > high) {
      return Fail(column, s + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    *v = static_cast<int32_t>(x);
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  // A stream prints limits briefly, 0.3 or 90, where std::to_string would give 0.300000 and
  // 90.000000.
  static std::string Number(double x) {
    std::ostringstream o;
    o << x;
    return o.str();
  }
  const std::string& table_;
  int32_t line_;
  const std::vector<std::string>& fields_;
  const std::map<std::string, int>& columns_;
  std::string error_;
};

// What the program's run list and file names cannot hold: more than 20
// characters, a path separator, a control character, only dots.
std::string NameProblem(const std::string& name) {
  if (name.empty()) return "no station name";
  if (name.size() > 20) {
    return "\"" + name + "\" has " + std::to_string(name.size()) +
           " characters; a station name holds at most 20";
  }
  if (name.find_first_not_of('.') == std::string::npos) return "\"" + name + "\" names no file";
  for (char c : name) {
    // Without the cast, bytes above 0x7F would be negative where char is signed and would pass for
    // control characters below 0x20.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return "\"" + name + "\" holds a path separator";
    if (u < 0x20 || u == 0x7F) return "the station name holds a control character";
  }
  return "";
}

// Fills *s from one row and returns false at the first failed check, leaving the message in r.
// Station's own initial values matter here: Real and Int leave the target alone for an empty cell,
// so whatever it held before is the default.
bool ReadRow(RowReader& r, const TableDefaults& d, Station* s) {
  s->name = r.Field("name");
  if (std::string why = NameProblem(s->name); !why.empty()) return r.Fail("name", why);
  if (!r.Has("latitude")) return r.Fail("latitude", "no latitude");
  if (!r.Has("longitude")) return r.Fail("longitude", "no longitude");
  if (!r.Has("elevation_m")) return r.Fail("elevation_m", "no elevation");
  if (!r.Real("latitude", -90, 90, 2, &s->latitude) ||
      !r.Real("longitude", -180, 180, 2, &s->longitude) ||
      !r.Real("elevation_m", -500, 9000, 2, &s->elevation)) {
    return false;
  }
  s->record = r.Field("record");
  s->statistics = r.Field("statistics");
  s->wind = r.Field("wind");
  // Kept for messages given after the row is gone; 0 marks a column the table lacks, which
  // FileCell reports as a command-line option.
  s->record_column = r.ColumnNumber("record");
  s->statistics_column = r.ColumnNumber("statistics");
  s->wind_column = r.ColumnNumber("wind");
  s->observed_column = r.ColumnNumber("observed");
  s->calm_column = r.ColumnNumber("calm");
  s->units_column = r.ColumnNumber("units");
  if (!s->record.empty() && !s->statistics.empty()) {
    return r.Fail("statistics", "a station has either a record or a statistics file, not both");
  }
  // The message names the record column if the header has one. Otherwise the header check has made
  // sure that statistics exists.
  if (s->record.empty() && s->statistics.empty()) {
    return r.Fail(r.ColumnNumber("record") ? "record" : "statistics",
                  "no record (or statistics and wind files) for the station");
  }
  if (s->record.empty() && s->wind.empty()) return r.Fail("wind", "statistics without a wind file");

  // Spreadsheets write their booleans TRUE and FALSE.
  const std::string calm = Lower(r.Field("calm"));
  if (!calm.empty() && calm != "yes" && calm != "no" && calm != "true" && calm != "false") {
    return r.Fail("calm", "\"" + r.Field("calm") + "\" is neither yes nor no");
  }
  const std::string units = Lower(r.Field("units"));
  if (!units.empty() && units != "metric" && units != "standard") {
    return r.Fail("units", "\"" + r.Field("units") + "\" is neither metric nor standard");
  }
  // Calm and units describe a record, so a station without one may not set them, though an
  // explicit "no" for calm is accepted. The command-line defaults for both are not applied to such
  // a station and raise no error.
  if (s->record.empty()) {
    if (calm == "yes" || calm == "true") {
      return r.Fail("calm",
                    "calm is for a record without wind speeds; the station's wind file is "
                    "given");
    }
    if (!units.empty()) return r.Fail("units", "units are those of a record; the station has none");
  } else {
    // The command line's calm gives way to a station's own wind file, so one setting can serve a
    // mixed table. Only a yes in the row itself can clash with a wind file, which the next check
    // refuses.
    s->calm = calm.empty() ? d.calm && s->wind.empty() : calm == "yes" || calm == "true";
    if (s->calm && !s->wind.empty()) {
      return r.Fail("calm",
                    "calm and a wind file exclude each other: the wind file gives the "
                    "record's missing wind speeds");
    }
    s->units = units.empty() ? d.units : units;
  }

  // The defaults go in before the cells are read, so the calendar checks below cover values from
  // either source.
  s->years = d.years;
  s->begin_year = d.begin_year;
  s->begin_month = d.begin_month;
  s->begin_day = d.begin_day;
  if (!r.Int("years", 1, 9999, &s->years)) return false;
  const std::string& leap = Lower(r.Field("leap_years"));
  if (leap == "ignored") {
    s->leap_switch = 1;
  } else if (!leap.empty() && leap != "considered") {
    return r.Fail("leap_years",
                  "\"" + r.Field("leap_years") + "\" is neither considered nor ignored");
  }
  if (r.Has("begin")) {
    const std::string& b = r.Field("begin");
    int y = 0, m = 0, day = 0;
    char tail = 0;
    // The final %c matches only if a character is left over, so a count of 3 means that the text
    // ended with the day. The length and the two dash positions also refuse short forms such as
    // 2001-1-1.
    if (b.size() != 10 || std::sscanf(b.c_str(), "%4d-%2d-%2d%c", &y, &m, &day, &tail) != 3 ||
        b[4] != '-' || b[7] != '-') {
      return r.Fail("begin", "\"" + b + "\" is not a date YYYY-MM-DD");
    }
    s->begin_year = y;
    s->begin_month = m;
    s->begin_day = day;
  }
  // The month is checked before the day so that the calendar functions are asked only about months
  // 1 to 12. The leap-year switch must already be set, since it decides which month length
  // applies.
  if (s->begin_year < 1000 || s->begin_month < 1 || s->begin_month > 12 || s->begin_day < 1 ||
      s->begin_day > (s->leap_switch ? TableMonthDays(s->begin_month) - (s->begin_month == 2)
                                     : DaysInMonth(s->begin_year, s->begin_month))) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", s->begin_year, s->begin_month, s->begin_day);
    return r.Fail(r.Has("begin") ? "begin" : "years",
                  std::string(date) + " is no day of the calendar the station runs in" +
                      (s->begin_year < 1000 ? " (years 1000-9999)" : ""));
  }
  // The begin year counts as the first year: 10 years from 9990 end in 9999 and pass, 11 do not.
  if (s->begin_year + s->years - 1 > 9999) {
    return r.Fail(r.Has("years") ? "years" : "begin",
                  std::to_string(s->years) + " years from " + std::to_string(s->begin_year) +
                      " run past 9999, the last year a daily file holds");
  }
  s->observed = r.Field("observed");
  if (!r.Int("observed_code", 0, 9999, &s->observed_code)) return false;
  if (s->observed_code > 0) {
    // Digits are taken from the right: 125 passes, 126 is refused at its 6.
    for (int32_t n = s->observed_code; n > 0; n /= 10) {
      if (n % 10 == 0) break;
      if (n % 10 > 5) {
        return r.Fail("observed_code", "digit " + std::to_string(n % 10) +
                                           " names no weather variable (1 rain, 2 temperature, 3 "
                                           "radiation, 4 wind speed, 5 humidity)");
      }
    }
  }
  // The file and its code must come together or not at all; a code of 0 counts as none.
  if (s->observed.empty() != (s->observed_code == 0)) {
    return s->observed.empty() ? r.Fail("observed", "observed_code without an observed file")
                               : r.Fail("observed_code", "an observed file without observed_code");
  }
  // An empty cell leaves -1, which asks for a value to be chosen later. A 0 in the table is a
  // choice of its own and must not be confused with it.
  if (!r.Int("seed_cycle", 0, 9999, &s->seed_cycle)) return false;
  // The chain stops at the first value that fails, so the message kept is that of the first
  // failure.
  if (!r.Real("rain_fraction_factor", 0.01, 10, 2, &s->rain_fraction_factor) ||
      !r.Real("p5mx_years", 1, 1000, 2, &s->p5mx_years) ||
      !r.Real("wet_dry_coefficient", 0.3, 0.95, 2, &s->wet_dry_coefficient) ||
      !r.Real("rain_exponent", 0.01, 1.6, 2, &s->rain_exponent) ||
      !r.Real("wind_exponent", 0.01, 2, 2, &s->wind_exponent)) {
    return false;
  }
  s->title = r.Field("title");
  if (s->title.size() > 80) return r.Fail("title", "longer than the 80 characters of a title line");
  return true;
}

}  // namespace

// A column name other than the five tested falls through to the observed column, so a new kind of
// cell needs its own case here.
std::string FileCell(const Station& s, const std::string& column) {
  const int32_t n = column == "record"       ? s.record_column
                    : column == "statistics" ? s.statistics_column
                    : column == "wind"       ? s.wind_column
                    : column == "calm"       ? s.calm_column
                    : column == "units"      ? s.units_column
                                             : s.observed_column;
  if (n == 0) return "line " + std::to_string(s.line) + " (--" + column + ")";
  return "line " + std::to_string(s.line) + ", column " + std::to_string(n) + " (" + column + ")";
}

// Stations are appended to the vector, which is not cleared: pass an empty one, or the check for a
// table without stations cannot work. After a failure it may still hold the rows read before the
// faulty one.
bool ReadStationTable(const std::string& path, const TableDefaults& defaults,
                      std::vector<Station>* stations, std::string* err) {
  // read(2) itself, for the system's reason ("Is a directory").
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  // Starting n at 1 enters the loop, and only a read of 0 bytes, the end of the file, leaves it
  // normally. An interrupted read leaves n at -1, so the loop tries again.
  for (ssize_t n = 1; n != 0;) {
    char buffer[1 << 16];
    n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = path + ": cannot be read (" + std::strerror(errno) + ")";
      // Closed only after the message is built, because close may change errno.
      close(fd);
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  // Some programs put a UTF-8 byte order mark in front. Left in place it would become part of the
  // first column name, which would then be unknown.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::istringstream lines(text);

  std::map<std::string, int> columns;
  std::map<std::string, int32_t> names;  // lower-cased name -> line
  std::vector<std::string> fields;
  int32_t number = 0;
  bool header = false;
  for (std::string line; std::getline(lines, line);) {
    // Blank and comment lines are counted too, so that the numbers in messages match those of a
    // text editor.
    ++number;
    // getline removes only the line feed, so files with Windows line ends still carry a carriage
    // return here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    if (!SplitFields(line, &fields)) {
      *err = path + ": line " + std::to_string(number) + ": a double quote is not closed";
      return false;
    }
    if (!header) {
      header = true;
      // A spreadsheet of a locale with decimal commas saves semicolons.
      const size_t other = fields.size() == 1 ? fields[0].find_first_of(";\t") : std::string::npos;
      if (other != std::string::npos) {
        *err = path + ": line " + std::to_string(number) + ": no comma between the column names, " +
               (fields[0][other] == ';' ? "semicolons" : "tabs") +
               " instead: the station table is comma-separated, with decimal points";
        return false;
      }
      // Columns may stand in any order and any letter case; the map keeps the lower-cased name
      // with its position from 0.
      for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = Lower(fields[i]);
        bool known = false;
        for (const Column& c : kColumns) known = known || name == c.name;
        const std::string where = path + ": line " + std::to_string(number) + ", column " +
                                  std::to_string(i + 1) + " (" + fields[i] + "): ";
        if (!known) {
          std::string list;
          for (const Column& c : kColumns) list += std::string(list.empty() ? "" : ", ") + c.name;
          *err = where + "not a column of the station table (" + list + ")";
          return false;
        }
        // emplace refuses a name already present, which reveals a repeated column.
        if (!columns.emplace(name, static_cast<int>(i)).second) {
          *err = where + "named twice";
          return false;
        }
      }
      for (int k = 0; k < kRequired; ++k) {
        if (!columns.count(kColumns[k].name)) {
          *err = path + ": line " + std::to_string(number) + ": no column " + kColumns[k].name +
                 " (" + kColumns[k].what +
                 "); the table needs name, latitude, longitude, elevation_m";
          return false;
        }
      }
      if (!columns.count("record") && !(columns.count("statistics") && columns.count("wind"))) {
        *err = path + ": line " + std::to_string(number) +
               ": no column record, nor statistics and wind: each station needs one or the other";
        return false;
      }
      continue;
    }
    // Every header cell was known and unique, so the map's size is the number of columns. Extra
    // fields often come from an unquoted comma, as when 48,2 is meant as one number. Shorter rows
    // are accepted, their missing cells reading as empty.
    if (fields.size() > columns.size()) {
      *err = path + ": line " + std::to_string(number) + ", column " +
             std::to_string(columns.size() + 1) + ": " + std::to_string(fields.size()) +
             " fields, the header has " + std::to_string(columns.size());
      return false;
    }
    RowReader r(path, number, fields, columns);
    Station s;
    s.line = number;
    if (!ReadRow(r, defaults, &s)) {
      *err = r.error();
      return false;
    }
    // Output files are named after the station: names equal but for case
    // are the same files on some file systems.
    auto [at, fresh] = names.emplace(Lower(s.name), number);
    if (!fresh) {
      r.Fail("name",
             "duplicate name \"" + s.name + "\" (also on line " + std::to_string(at->second) + ")");
      *err = r.error();
      return false;
    }
    stations->push_back(std::move(s));
  }
  // Reached without a header when the file is empty or holds only blank and comment lines.
  if (!header) {
    *err = path + ": no header line (name,latitude,longitude,elevation_m,record)";
    return false;
  }
  if (stations->empty()) {
    *err = path + ": no station below the header";
    return false;
  }
  return true;
}

}  // namespace vork::setup
