// Observed daily records as vork-stats reads them: the program's own
// observed daily layout or a CSV file with a header naming its columns.
#ifndef VORK_TOOLS_STATS_DAILY_RECORDS_H_
#define VORK_TOOLS_STATS_DAILY_RECORDS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "observed_record.h"

namespace vork::stats {

// The likely cause of an input that gave too little, from what the readers
// counted, or "" when nothing points to one.
std::string LikelyCause(const ReadResult& result);

// True when the temperatures look like deg F: a tenth of the days of some
// month hold one above any in deg C (60) and below 140, which no month of a
// record in deg C has, however cool the station (its summer is what gives
// it away). *month is the month with the largest share.
bool LooksFahrenheit(const ReadResult& result, int32_t* month = nullptr);

// Days since 1 January 1970 of a proleptic Gregorian date.
int32_t DayNumber(int32_t year, int32_t month, int32_t day);
// 28, 29, 30 or 31.
int32_t MonthLength(int32_t year, int32_t month);
// "2012-01-31".
std::string DateText(const DailyRecord& r);

// Reads the whole input file: CSV when its first line holds a comma, a
// semicolon or a tab outside quotes (its separator, in that order), or
// names a date column between blanks, or when one of the lines below it up
// to line 20 names a date and a precipitation column (a header under title
// or comment lines); otherwise the observed daily layout. Lines that cannot
// be used are skipped and named in the notes; the records are put in date
// order. Returns false with *err set
// when the file cannot be read at all, yields no record, or gives one day
// two different records.
// `units` are those of the CSV columns whose header names no unit; a
// national service's export (columns STATION, DATE, PRCP, TMAX, TMIN, AWND)
// without units in its header is refused while they are unstated.
bool ReadObservedFile(const std::string& path, ReadResult* result, std::string* err,
                   UnitSystem units = UnitSystem::kUnstated);
// The same on the file's text; `path` is used in messages.
bool ReadObservedText(std::string text, const std::string& path, ReadResult* result,
                   std::string* err, UnitSystem units = UnitSystem::kUnstated);

// The two forms, on the file's text. `name` is used in messages. With a
// separator other than the comma a number may have a decimal comma. The CSV
// header is the line of index `header_index`; the lines above it are skipped.
bool ReadCsvRecords(std::string_view text, std::string_view name, ReadResult* result,
                    std::string* err, char separator = ',', size_t header_index = 0,
                    UnitSystem units = UnitSystem::kUnstated);
bool ReadObservedRecords(std::string_view text, std::string_view name, ReadResult* result,
                         std::string* err);

// The bytes of a file; false with *err the system's reason when it cannot
// be opened or read.
bool ReadWholeFile(const std::string& path, std::string* text, std::string* err);

// Splits text into lines without their LF, CR LF or CR endings.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_DAILY_RECORDS_H_
