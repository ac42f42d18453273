// The header of a CSV daily record: what each column name means, in which
// unit it says its values are, and which line of the file the header is.
#ifndef VORK_TOOLS_STATS_CSV_HEADER_H_
#define VORK_TOOLS_STATS_CSV_HEADER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "observed_record.h"

namespace vork::stats {

// Columns that carry no variable of a day.
constexpr int32_t kDateColumn = kVarCount;
constexpr int32_t kStationColumn = kVarCount + 1;
constexpr int32_t kMeanTempColumn = kVarCount + 2;  // a daily mean temperature
constexpr int32_t kTimeColumn = kVarCount + 3;  // the date when no column is named date

// A unit the values are converted from, to the one vork-stats reads.
enum class Conversion : int32_t {
  kNone, kPercent, kFahrenheit, kKelvin, kInch, kCentimetre, kMetre, kTenthMillimetre,
  kKilometrePerHour, kMilePerHour, kKnot, kFootPerSecond,
  kKilowattHour, kWattHour, kKilojoule, kJoule, kJoulePerSquareCentimetre, kRadian
};
// A value in `from`, in the unit read: computed in double, as written in
// the .cc, so that a value that converts exactly gives the float its
// converted decimal does.
double Convert(Conversion from, double x);
// "deg F to deg C", for the column's note.
const char* ConversionText(Conversion from);

// What one header field names. A unit follows the name in parentheses or
// brackets ("Precipitation (mm)", "temp_max [C]") or, when it cannot be
// part of the name, after an underscore ("precipitation_mm"). A unit other
// than the one read is converted when it says exactly what the values are,
// else the column is refused.
struct HeaderField {
  int32_t role = -1;      // a Var or one of the columns above; -1: not used
  std::string unit;       // as written, "" when none is given
  bool unit_agrees = true;  // the values are in the unit vork-stats reads
  Conversion conversion = Conversion::kNone;  // else the unit they are converted from, if any
};
HeaderField ClassifyHeaderField(std::string_view field);

// The unit vork-stats reads a variable in, for messages.
const char* NeededUnit(int32_t var);

// The header of a CSV file: line 1 when it names a date column ("date", or
// "time" as a portal writes it), else the first line among the first
// kHeaderSearchLines naming a date and a precipitation column (title or
// comment lines above it). Sets the index of
// that line and its separator; separator 0 when no line is a CSV header and
// line 1 has no separator either: the observed daily layout.
constexpr size_t kHeaderSearchLines = 20;
void FindHeader(const std::vector<std::string_view>& lines, size_t* index, char* separator);

// The text in lower case (ASCII), for names compared without case.
std::string Lower(std::string_view s);

// A field without the blanks and the double quotes around it.
std::string_view TrimField(std::string_view s);
// The fields of one line, trimmed and unquoted.
std::vector<std::string_view> SplitFields(std::string_view line, char separator);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_CSV_HEADER_H_
