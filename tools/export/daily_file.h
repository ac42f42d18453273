// A station's .DLY file read back record by record: the station's name,
// position and run date from the day-15 header record when it has one, then
// its days, one at a time, so that no export holds a whole station.
#ifndef VORK_TOOLS_EXPORT_DAILY_FILE_H_
#define VORK_TOOLS_EXPORT_DAILY_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/daily_record.h"

namespace vork::exporter {

// The nine values of a record, in the order of the record.
using Value = daily::Value;
using enum daily::Value;

struct Day {
  int32_t year, month, day;
  float v[kValueCount];
  // Each value as the file writes it, without its blanks: the exports copy
  // these characters, so that they hold exactly the file's decimals (two,
  // but whole millimetres for the header record's precipitation, "12").
  char text[kValueCount][8];
  uint8_t length[kValueCount];
  std::string_view Text(int k) const { return std::string_view(text[k], length[k]); }
};

// What is known of a station before its days are read.
struct Station {
  std::string file;  // as named on the command line
  std::string name;  // from the header record, else the file name without .DLY
  bool has_header = false;
  // Position and run date: only with a header record.
  float lat = 0, lon = 0, elev = 0;
  int32_t run_year = 0, run_month = 0, run_day = 0;
  int32_t first_year = 0, first_month = 0, first_day = 0;
  // The last record's date, from the file's length (every record but the
  // header record has the same length) and, in a run that ignored leap
  // years, the days it skips; the days read must end there.
  int32_t last_year = 0, last_month = 0, last_day = 0;
};

// Reads a .DLY file from its start. Every record is written back through
// the program's layout and must give the same characters: a file the
// program did not write, or one cut short or edited, is refused at its
// first differing line.
class DailyReader {
 public:
  DailyReader();
  ~DailyReader();
  DailyReader(const DailyReader&) = delete;
  DailyReader& operator=(const DailyReader&) = delete;

  // Opens `path` and reads up to the day-15 header record. False with one
  // line in *error naming the file (and line).
  bool Open(const std::string& path, std::string* error);
  const Station& station() const { return station_; }
  // Days from now on without their texts (Day::text), for a reader of the
  // values alone.
  void SkipTexts() { texts_ = false; }
  // The next day: true with *day, false at the end (error empty) or on a
  // fault (*error set).
  bool Next(Day* day, std::string* error);
  // True once a leap year without 29 February was passed (the run ignored
  // leap years).
  bool leap_days_missing() const { return leap_days_missing_; }
  int64_t days_read() const { return days_read_; }

 private:
  bool ReadRecord(Day* day, bool* header, std::string* error);
  bool NextLine(std::string_view* line, std::string* error);
  bool Fail(int32_t line, const std::string& what, std::string* error) const;

  Station station_;
  int fd_ = -1;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;  // unread bytes of buffer_
  bool eof_ = false;
  int32_t line_ = 0;
  std::vector<Day> pending_;  // read by Open, not yet returned
  size_t next_pending_ = 0;
  bool crlf_ = true;  // the first record's line end
  bool have_previous_ = false;
  int32_t prev_year_ = 0, prev_month_ = 0, prev_day_ = 0;
  bool leap_day_seen_ = false, leap_days_missing_ = false;
  int64_t days_read_ = 0;
  bool texts_ = true;
  std::string rewritten_;
};

// The message with every byte that is not printable ASCII as \xNN.
std::string Printable(std::string_view message);

}  // namespace vork::exporter

#endif  // VORK_TOOLS_EXPORT_DAILY_FILE_H_
