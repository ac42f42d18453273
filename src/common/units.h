// Units: the numbered connections to files through which every read and
// write statement goes. Input files are read whole at open; output files are
// buffered and checked when closed.
#ifndef VORK_COMMON_UNITS_H_
#define VORK_COMMON_UNITS_H_

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/layout.h"

namespace vork {

// Standard output, for the console lines.
constexpr int32_t kConsoleUnit = 6;

// Connects `unit` to the file `name` for reading (blanks at either end of the
// name are ignored), first closing what the unit was connected to. A missing
// file is not created: throws RunError "file not found, unit %d, file %s".
void OpenInput(int32_t unit, std::string_view name);
// Connects `unit` to the file `name` for writing from its start (created or
// overwritten). Throws RunError "open failure, unit %d, file %s".
void OpenOutput(int32_t unit, std::string_view name);
// The next read of input `unit` starts at its first record again; any other
// unit is left as it is.
void RewindUnit(int32_t unit);
// Flushes and disconnects; throws RunError "write error, unit %d, file %s"
// when an output file could not be written completely.
void CloseUnit(int32_t unit);
// Closes every unit; reports the first write error after closing them all.
void CloseAllUnits();
// The file name the unit is connected to (trimmed), or "" if none.
std::string_view UnitFileName(int32_t unit);
// The text of input `unit` as read at its opening, records not yet split
// ("" unless the unit is connected for input).
std::string_view UnitText(int32_t unit);
// A number given to each connection of a unit for input, never to two of
// them (0 unless the unit is connected for input): what a reader keeps of
// UnitText holds while this number stays the same.
uint64_t UnitConnection(int32_t unit);
// The number of the record of input `unit` read last (0 before the first
// read or after a rewind), as its messages count lines.
int32_t UnitRecordNumber(int32_t unit);
// "<what>, unit N, file F" for the file connected to `unit`: the form of
// every message about a file.
std::string UnitMessage(std::string_view what, int32_t unit);

// Prints `message` as one line on standard error, after the console lines
// written so far; a byte that cannot be shown appears as \xNN.
void ReportErrorLine(std::string_view message);

// A write statement. Throws RunError "output conversion error, ..." on a
// value that does not match its data item, "write error, ..." when the
// file cannot be written.
void Write(int32_t unit, const Layout& layout, std::initializer_list<Out> values = {});
// Write(unit, layout, {ints, then reals}), the daily record's statement.
void WriteNumbers(int32_t unit, const Layout& layout, std::span<const int32_t> ints,
                  std::span<const float> reals);
// A read statement without an end-of-file path: throws RunError
// "input conversion error, unit %d, file %s (line L, columns A-B: "...")"
// or "end-of-file during read, unit %d, file %s (line L)".
void Read(int32_t unit, const Layout& layout, std::initializer_list<In> values = {});
// A read statement with an end-of-file and error path: returns false on
// either; the unit is then past the failed record.
bool TryRead(int32_t unit, const Layout& layout, std::initializer_list<In> values = {});
// A free-form read statement without an end-of-file path; `end_hint`, when
// given, follows the end-of-file message after ": ".
void ReadFreeForm(int32_t unit, std::initializer_list<In> values, std::string_view end_hint = {});

}  // namespace vork

#endif  // VORK_COMMON_UNITS_H_
