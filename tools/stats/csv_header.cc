// Column names and units of a CSV header, as data portals and spreadsheets
// write them. Names are compared without case, with '_', '-' and '.' taken
// as blanks ("temp_max", "Temp Max" and R's "temp.max" are one name).
#include "csv_header.h"

#include <algorithm>
#include <cctype>
#include <numbers>
#include <utility>

namespace vork::stats {
namespace {

struct ColumnName {
  const char* name;  // in the compared form: lower case, single blanks
  int32_t role;
};

// Only names that cannot mean another quantity: no bare "temperature" (a
// mean?), no "max wind speed" (a gust).
const ColumnName kColumnNames[] = {
    {"date", kDateColumn}, {"time", kTimeColumn}, {"station", kStationColumn},
    {"tavg", kMeanTempColumn}, {"tmean", kMeanTempColumn}, {"temp mean", kMeanTempColumn},
    {"mean temperature", kMeanTempColumn}, {"average temperature", kMeanTempColumn},
    {"temperature mean", kMeanTempColumn}, {"temperature 2m mean", kMeanTempColumn},
    {"precipitation", kRain}, {"prcp", kRain}, {"rain", kRain}, {"precip", kRain},
    {"rainfall", kRain}, {"total precipitation", kRain}, {"precipitation total", kRain},
    {"precipitation sum", kRain},
    {"temp max", kTmax}, {"tmax", kTmax}, {"max temp", kTmax}, {"max temperature", kTmax},
    {"maximum temperature", kTmax}, {"temperature max", kTmax},
    {"temperature maximum", kTmax}, {"maximum air temperature", kTmax},
    {"temperature 2m max", kTmax},
    {"temp min", kTmin}, {"tmin", kTmin}, {"min temp", kTmin}, {"min temperature", kTmin},
    {"minimum temperature", kTmin}, {"temperature min", kTmin},
    {"temperature minimum", kTmin}, {"minimum air temperature", kTmin},
    {"temperature 2m min", kTmin},
    // AWND: a national service's daily mean wind speed, m/s in its metric export.
    {"wind", kWindSpeed}, {"wind speed", kWindSpeed}, {"awnd", kWindSpeed},
    {"mean wind speed", kWindSpeed}, {"average wind speed", kWindSpeed},
    {"wind speed 10m mean", kWindSpeed},
    {"wind dir", kWindDir}, {"wind direction", kWindDir}, {"direction", kWindDir},
    {"radiation", kRad}, {"solar", kRad}, {"srad", kRad}, {"solar radiation", kRad},
    {"global radiation", kRad}, {"shortwave radiation", kRad},
    {"shortwave radiation sum", kRad},
    {"humidity", kRh}, {"rh", kRh}, {"relative humidity", kRh},
    {"dew point", kDewPoint}, {"dewpoint", kDewPoint}, {"tdew", kDewPoint},
    {"dew point temperature", kDewPoint}, {"dewpoint temperature", kDewPoint},
};

// Units in the compared form: lower case without blanks, '_', '.', '^',
// '*' or parentheses; a degree sign (any encoding) written "deg", "²" "2".
// Daily totals may add "/day", "d-1" and the like, which are dropped.
// Converted are only units that say exactly what their values are: W/m2
// stays refused, since a daily value in it may be the mean of the day or
// of its daylight hours, or an instant's.
struct Converted {
  std::string_view key;
  Conversion from;
};
struct UnitSpellings {
  std::vector<std::string_view> agree;
  std::vector<Converted> converted;
  std::vector<std::string_view> other;  // known, not converted
};

constexpr Conversion kF = Conversion::kFahrenheit, kK = Conversion::kKelvin;
const UnitSpellings kTemperatureUnits = {
    {"c", "degc", "degreec", "degreesc", "celsius", "degcelsius", "degreescelsius"},
    {{"f", kF}, {"degf", kF}, {"degreef", kF}, {"degreesf", kF}, {"fahrenheit", kF},
     {"degfahrenheit", kF}, {"degreesfahrenheit", kF},
     {"k", kK}, {"kelvin", kK}, {"kelvins", kK}, {"degk", kK}},
    {}};
constexpr Conversion kIn = Conversion::kInch, kCm = Conversion::kCentimetre,
                     kM = Conversion::kMetre, kTenth = Conversion::kTenthMillimetre;
const UnitSpellings kPrecipitationUnits = {
    {"mm", "millimetres", "millimeters", "millimetre", "millimeter", "kg/m2", "kgm-2"},
    {{"in", kIn}, {"inch", kIn}, {"inches", kIn}, {"cm", kCm}, {"centimetres", kCm},
     {"centimeters", kCm}, {"m", kM}, {"metres", kM}, {"meters", kM}, {"01mm", kTenth},
     {"1/10mm", kTenth}, {"tenthsmm", kTenth}, {"tenthsofmm", kTenth}},
    {}};
constexpr Conversion kKmh = Conversion::kKilometrePerHour, kMph = Conversion::kMilePerHour,
                     kKn = Conversion::kKnot, kFts = Conversion::kFootPerSecond;
const UnitSpellings kWindSpeedUnits = {
    {"m/s", "ms-1", "ms", "m/sec", "mps", "meterspersecond", "metrespersecond"},
    {{"km/h", kKmh}, {"kmh", kKmh}, {"kmh-1", kKmh}, {"km/hr", kKmh}, {"kph", kKmh},
     {"kmph", kKmh}, {"mph", kMph}, {"mi/h", kMph}, {"mp/h", kMph}, {"milesperhour", kMph},
     {"knots", kKn}, {"knot", kKn}, {"kn", kKn}, {"kt", kKn}, {"kts", kKn}, {"ft/s", kFts},
     {"fts-1", kFts}, {"ft/sec", kFts}},
    {}};
// vork-export writes the daily file's direction in radians.
const UnitSpellings kDirectionUnits = {
    {"deg", "degree", "degrees", "degreesfromnorth"},
    {{"rad", Conversion::kRadian}, {"radians", Conversion::kRadian}},
    {}};
// The program tells langleys from MJ/m2 by their size: both are read as
// given. Energies per area are the day's total.
constexpr Conversion kKwh = Conversion::kKilowattHour, kWh = Conversion::kWattHour,
                     kKj = Conversion::kKilojoule, kJ = Conversion::kJoule,
                     kJcm2 = Conversion::kJoulePerSquareCentimetre;
const UnitSpellings kRadiationUnits = {
    {"mj/m2", "mjm-2", "mj/sqm", "ly", "langley", "langleys", "cal/cm2", "calcm-2"},
    {{"kwh/m2", kKwh}, {"kwhm-2", kKwh}, {"wh/m2", kWh}, {"whm-2", kWh}, {"kj/m2", kKj},
     {"kjm-2", kKj}, {"j/m2", kJ}, {"jm-2", kJ}, {"j/cm2", kJcm2}, {"jcm-2", kJcm2}},
    {"w/m2", "wm-2", "wm2", "kw/m2", "kwm-2"}};
constexpr Conversion kPct = Conversion::kPercent;
const UnitSpellings kHumidityUnits = {
    {"fraction", "frac", "0-1", "ratio", "1", "-"},
    {{"%", kPct}, {"pct", kPct}, {"percent", kPct}, {"%rh", kPct}, {"rh%", kPct}},
    {"g/kg", "g/m3", "kpa", "hpa", "mb", "mbar"}};

const UnitSpellings* SpellingsOf(int32_t role) {
  switch (role) {
    case kTmax: case kTmin: case kDewPoint: return &kTemperatureUnits;
    case kRain: return &kPrecipitationUnits;
    case kWindSpeed: return &kWindSpeedUnits;
    case kWindDir: return &kDirectionUnits;
    case kRad: return &kRadiationUnits;
    case kRh: return &kHumidityUnits;
    default: return nullptr;  // the date, the station, a mean: any unit
  }
}

// "Max_Temperature" -> "max temperature".
std::string NameKey(std::string_view name) {
  std::string key;
  for (char c : Lower(name)) {
    const bool gap = c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.';
    if (gap && (key.empty() || key.back() == ' ')) continue;
    key += gap ? ' ' : c;
  }
  if (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

std::string UnitKey(std::string_view unit, bool daily_total) {
  std::string key;
  const std::string u = Lower(unit);
  for (size_t i = 0; i < u.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(u[i]);
    if (u.compare(i, 3, "\xE2\x84\x83") == 0) {  // the one-character deg C
      key += "degc";
      i += 2;
    } else if (u.compare(i, 2, "\xC2\xB0") == 0 || u.compare(i, 2, "\xC2\xBA") == 0) {
      key += "deg";  // the degree sign, or the ordinal sign often typed for it
      ++i;
    } else if (c == 0xB0 || c == 0xBA) {  // the same two in Latin-1
      key += "deg";
    } else if (u.compare(i, 2, "\xC2\xB2") == 0) {
      key += '2';
      ++i;
    } else if (std::string_view(" \t_.^*()").find(static_cast<char>(c)) ==
               std::string_view::npos) {
      key += static_cast<char>(c);
    }
  }
  if (daily_total) {
    for (std::string_view per : {"/day", "/d", "perday", "day-1", "d-1", "/24h", "day"}) {
      if (key.size() > per.size() && key.compare(key.size() - per.size(), per.size(), per) == 0) {
        key.resize(key.size() - per.size());
        break;
      }
    }
  }
  return key;
}

int32_t RoleOf(std::string_view key) {
  for (const ColumnName& c : kColumnNames) {
    if (key == c.name) return c.role;
  }
  return -1;
}

bool Among(const std::vector<std::string_view>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// How a unit written after a name of `role` agrees; false when the role
// takes no unit or the text is no unit of its quantity that vork-stats
// knows and `known_only` asks for one.
bool ApplyUnit(std::string_view unit, bool known_only, HeaderField* f) {
  const UnitSpellings* s = SpellingsOf(f->role);
  if (s == nullptr) return !known_only;
  const std::string key = UnitKey(unit, f->role == kRain || f->role == kRad);
  f->unit = std::string(unit);
  f->unit_agrees = Among(s->agree, key);
  for (const Converted& c : s->converted) {
    if (key == c.key) f->conversion = c.from;
  }
  return !known_only || f->unit_agrees || f->conversion != Conversion::kNone ||
         Among(s->other, key);
}

}  // namespace

HeaderField ClassifyHeaderField(std::string_view field) {
  HeaderField f;
  // "Name (unit)" or "Name [unit]".
  if (!field.empty() && (field.back() == ')' || field.back() == ']')) {
    const size_t open = field.rfind(field.back() == ')' ? '(' : '[');
    if (open != std::string_view::npos && open > 0) {
      f.role = RoleOf(NameKey(field.substr(0, open)));
      if (f.role >= 0) {
        ApplyUnit(field.substr(open + 1, field.size() - open - 2), false, &f);
        return f;
      }
    }
  }
  // vork-export csv's own names, as it writes them: its one-letter unit
  // is taken here only ("tmax_c" elsewhere could be a flag column).
  for (const auto& [name, role] : {std::pair<std::string_view, int32_t>{"tmax_C", kTmax},
                                   {"tmin_C", kTmin},
                                   {"srad_MJ_m2", kRad}}) {
    if (field == name) {
      f.role = role;
      f.unit = std::string(name.substr(name.find('_') + 1));
      return f;
    }
  }
  const std::string key = NameKey(field);
  // The portal that writes this name gives km/h unless asked for m/s: the
  // name is read only with its unit.
  if (key == "wind speed 10m mean") return HeaderField{};
  f.role = RoleOf(key);
  if (f.role >= 0) return f;
  // "precipitation_mm", "wind_speed_m_s": a known name, then a unit of its
  // quantity; a single letter ("tmax_c", "tmax_f") could be a flag column.
  for (size_t at = key.find(' '); at != std::string::npos; at = key.find(' ', at + 1)) {
    HeaderField g;
    g.role = RoleOf(key.substr(0, at));
    const std::string_view unit = std::string_view(key).substr(at + 1);
    if (g.role >= 0 && (UnitKey(unit, false).size() >= 2 || unit == "%") &&
        ApplyUnit(unit, true, &g)) {
      return g;
    }
  }
  return HeaderField{};
}

double Convert(Conversion from, double x) {
  switch (from) {
    case Conversion::kNone: return x;
    case Conversion::kPercent: return x / 100.0;
    case Conversion::kFahrenheit: return (x - 32.0) * 5.0 / 9.0;
    case Conversion::kKelvin: return x - 273.15;
    case Conversion::kInch: return x * 25.4;
    case Conversion::kCentimetre: return x * 10.0;
    case Conversion::kMetre: return x * 1000.0;
    case Conversion::kTenthMillimetre: return x / 10.0;
    case Conversion::kKilometrePerHour: return x / 3.6;
    case Conversion::kMilePerHour: return x * 0.44704;
    case Conversion::kKnot: return x * 1852.0 / 3600.0;  // the nautical mile per hour
    case Conversion::kFootPerSecond: return x * 0.3048;
    case Conversion::kKilowattHour: return x * 3.6;
    case Conversion::kWattHour: return x * 0.0036;
    case Conversion::kKilojoule: return x / 1000.0;
    case Conversion::kJoule: return x / 1000000.0;
    case Conversion::kJoulePerSquareCentimetre: return x / 100.0;
    case Conversion::kRadian: return x * 180.0 / std::numbers::pi;
  }
  return x;
}

const char* ConversionText(Conversion from) {
  switch (from) {
    case Conversion::kNone: return "";
    case Conversion::kPercent: return "percent to a fraction";
    case Conversion::kFahrenheit: return "deg F to deg C";
    case Conversion::kKelvin: return "K to deg C";
    case Conversion::kInch: return "inches to mm";
    case Conversion::kCentimetre: return "cm to mm";
    case Conversion::kMetre: return "m to mm";
    case Conversion::kTenthMillimetre: return "tenths of mm to mm";
    case Conversion::kKilometrePerHour: return "km/h to m/s";
    case Conversion::kMilePerHour: return "mph to m/s";
    case Conversion::kKnot: return "knots to m/s";
    case Conversion::kFootPerSecond: return "ft/s to m/s";
    case Conversion::kKilowattHour: return "kWh/m2 to MJ/m2";
    case Conversion::kWattHour: return "Wh/m2 to MJ/m2";
    case Conversion::kKilojoule: return "kJ/m2 to MJ/m2";
    case Conversion::kJoule: return "J/m2 to MJ/m2";
    case Conversion::kJoulePerSquareCentimetre: return "J/cm2 to MJ/m2";
    case Conversion::kRadian: return "radians to degrees";
  }
  return "";
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

const char* NeededUnit(int32_t var) {
  switch (var) {
    case kRain: return "mm";
    case kTmax: case kTmin: case kDewPoint: return "deg C";
    case kWindSpeed: return "m/s";
    case kWindDir: return "degrees";
    case kRad: return "MJ/m2 (or langleys)";
    case kRh: return "a fraction (0-1) or %";
    default: return "";
  }
}

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The separator after the field that starts `line`: one inside double
// quotes belongs to its field ("sun, then rain"). ' ' stands for a run of
// blanks.
size_t FieldEnd(std::string_view line, char separator) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (!quoted && (line[i] == separator || (separator == ' ' && Blank(line[i])))) return i;
  }
  return std::string_view::npos;
}

bool Names(std::string_view line, char separator, int32_t role) {
  for (std::string_view field : SplitFields(line, separator)) {
    const int32_t r = ClassifyHeaderField(field).role;
    if (r == role || (role == kDateColumn && r == kTimeColumn)) return true;
  }
  return false;
}

}  // namespace

std::string_view TrimField(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    return TrimField(s.substr(1, s.size() - 2));  // " 12.5 " is 12.5
  }
  return s;
}

std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  if (separator == ' ') line = TrimField(line);
  while (true) {
    size_t end = FieldEnd(line, separator);
    fields.push_back(TrimField(line.substr(0, end)));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
    while (separator == ' ' && !line.empty() && Blank(line.front())) line.remove_prefix(1);
  }
}

namespace {

// The separator of CSV whose header is `first_line` (' ': runs of blanks),
// or 0 for the observed daily layout.
char CsvSeparator(std::string_view first_line) {
  for (char c : {',', ';', '\t'}) {
    if (FieldEnd(first_line, c) != std::string_view::npos) return c;
  }
  // Blank-separated names, such as scripts write: only with a date column,
  // so that the observed layout under a title line stays that layout.
  for (std::string_view name : SplitFields(first_line, ' ')) {
    if (Lower(name) == "date") return ' ';
  }
  return 0;
}

}  // namespace

void FindHeader(const std::vector<std::string_view>& lines, size_t* index, char* separator) {
  *index = 0;
  *separator = lines.empty() ? 0 : CsvSeparator(lines[0]);
  if (lines.empty() || (*separator != 0 && Names(lines[0], *separator, kDateColumn))) return;
  for (size_t n = 1; n < lines.size() && n < kHeaderSearchLines; ++n) {
    const char s = CsvSeparator(lines[n]);
    if (s != 0 && Names(lines[n], s, kDateColumn) && Names(lines[n], s, kRain)) {
      *index = n;
      *separator = s;
      return;
    }
  }
}

}  // namespace vork::stats
