// Reading .DLY files through the program's own two record layouts. A quick
// digit reader proposes each ordinary record's values and the layout writes
// them back: only identical characters are accepted. Anything else goes
// through the layout's own reader, whose message names the field.
#include "daily_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/array.h"
#include "common/calendar.h"
#include "common/layout.h"
#include "common/text_records.h"
#include "common/daily_record.h"

namespace vork::exporter {
namespace {

// The starting size of DailyReader's buffer, 1 MiB. NextLine doubles the buffer when a single line
// does not fit.
constexpr size_t kBlock = 1 << 20;

// A function-local static: the layout is built on the first call and then shared by every reader
// in the program.
const Layout& DailyLayout() {
  static const Layout layout(daily::kRecordLayout);
  return layout;
}
const Layout& HeaderLayout() {
  static const Layout layout(daily::kHeaderRecordLayout);
  return layout;
}

// Length of the records a layout writes, without CR LF.
size_t RecordLength(bool header) {
  // Found by writing a record of zeros and taking off the two characters of CR LF, so the lengths
  // follow the layouts without a number to keep in step here. Measured once, on the first call.
  static const size_t lengths[2] = {
      [] {
        std::string out;
        float v[kValueCount] = {};
        DailyLayout().Write({0, 0, 0, Out(v, kValueCount)}, &out);
        return out.size() - 2;
      }(),
      [] {
        std::string out;
        float v[kValueCount] = {};
        HeaderLayout().Write({0, 0, 0, Out(v, kValueCount), "", 0.0f, 0.0f, 0.0f, 0, 0, 0}, &out);
        return out.size() - 2;
      }()};
  return lengths[header ? 1 : 0];
}

// Zero-based column of the first value field.
constexpr size_t kFirstValue[2] = {15, 14};
// Value k starts at kFirstValue + 6 * k: in an ordinary record the third value (k = 2) is at
// zero-based column 15 + 12 = 27.
constexpr size_t kValueWidth = 6;

// First one-based column where a and b differ.
size_t FirstDifference(std::string_view a, std::string_view b) {
  // Where one text is the start of the other, the answer is the column after the shorter one:
  // "abc" against "abcd" gives 4.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i + 1;
}

std::string Date(int32_t y, int32_t m, int32_t d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// A right-aligned integer field: blanks, an optional '-', digits.
bool QuickInt(const char* p, size_t width, int32_t* out) {
  // Accepts less than a general number reader: a blank after the first digit, a '+' or any letter
  // returns false, and the record then goes to the layout's reader.
  size_t i = 0;
  while (i < width && p[i] == ' ') ++i;
  bool negative = false;
  if (i < width && p[i] == '-') {
    negative = true;
    ++i;
  }
  // Nothing but blanks, or a '-' with no digit after it, is not a number.
  if (i == width) return false;
  int32_t v = 0;
  for (; i < width; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    // Cannot overflow at the width of 4 used in this file: v is at most 9999.
    v = v * 10 + (p[i] - '0');
  }
  *out = negative ? -v : v;
  return true;
}

// A value as F6.2 writes it, as signed hundredths (the sign apart, for
// -0.00): an integer part "ddd", " dd", "-dd", "  d" or " -d", '.', two
// digits. Any other text goes to the layout's reader. Branches on the
// field's form rather than a loop over its digits: the forms change from
// day to day.
bool QuickHundredths(const char* p, int32_t* hundredths, bool* negative) {
  // The cast to unsigned turns characters below '0' into large numbers, so one comparison checks
  // both ends of the range.
  auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10u; };
  if (p[3] != '.' || !digit(p[4]) || !digit(p[5]) || !digit(p[2])) return false;
  const bool d1 = digit(p[1]);
  // The first digit counts only when the second column is a digit too; "1 2.34" therefore fits
  // none of the forms below and is refused. "-12.34" has d1 but not d0, and gives 1234 hundredths
  // with negative set.
  const bool d0 = d1 && digit(p[0]);
  const bool ok = d0 || (d1 && (p[0] == ' ' || p[0] == '-')) ||
                  (!d1 && p[0] == ' ' && (p[1] == ' ' || p[1] == '-'));
  if (!ok) return false;
  *negative = (d1 && !d0 && p[0] == '-') || (!d1 && p[1] == '-');
  *hundredths = (p[4] - '0') * 10 + (p[5] - '0') + (p[2] - '0') * 100 + (d1 ? (p[1] - '0') * 1000 : 0) +
                (d0 ? (p[0] - '0') * 10000 : 0);
  return true;
}

// Needs a record already known to have the layout's columns, as the positions are taken without a
// check. ReadRecord calls it only after the characters were compared.
void CopyTexts(std::string_view rec, bool header, Day* day) {
  for (int k = 0; k < kValueCount; ++k) {
    const char* p = rec.data() + kFirstValue[header ? 1 : 0] + kValueWidth * k;
    // Stops before the last column, so that at least one character is kept even from a blank
    // field.
    size_t i = 0;
    while (i < kValueWidth - 1 && p[i] == ' ') ++i;
    size_t n = kValueWidth - i;
    // The header record's whole millimetres ("12.") are written as "12".
    if (n > 1 && p[i + n - 1] == '.') --n;
    // No terminating zero is written: length[k] alone ends the text. At most 6 characters go into
    // the 8 of text[k].
    std::memcpy(day->text[k], p + i, n);
    day->length[k] = static_cast<uint8_t>(n);
  }
}

}  // namespace

// Works byte by byte, so a line feed becomes \x0A and a letter of two UTF-8 bytes becomes two
// escapes. A message thus stays on one line whatever a file name or record holds. A backslash in
// the message is passed on as it is.
std::string Printable(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (const char ch : message) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

DailyReader::DailyReader() : buffer_(kBlock) {}

DailyReader::~DailyReader() {
  if (fd_ >= 0) close(fd_);
}

bool DailyReader::Fail(int32_t line, const std::string& what, std::string* error) const {
  *error = station_.file + (line > 0 ? ": line " + std::to_string(line) : "") + ": " + what;
  return false;
}

// Gives the next line without its LF but with a CR if there is one. The view points into buffer_
// and holds only until the next call, which may move or reallocate the bytes. False means the end
// when *error is empty, otherwise a read error; the caller must clear *error beforehand.
bool DailyReader::NextLine(std::string_view* line, std::string* error) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const void* nl = std::memchr(start, '\n', end_ - begin_);
    if (nl != nullptr) {
      const size_t n = static_cast<const char*>(nl) - start;
      *line = std::string_view(start, n);
      begin_ += n + 1;
      return true;
    }
    if (eof_) {
      // A file that ends in a line end has nothing left here; a last line without one is still
      // returned, once.
      if (begin_ == end_) return false;
      *line = std::string_view(start, end_ - begin_);
      begin_ = end_;
      return true;
    }
    // Keep the unread part, then fill the rest of the buffer.
    std::memmove(buffer_.data(), start, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    // After the move the buffer is full only when one line fills it. Without more room read would
    // be asked for 0 bytes, and its result of 0 would be taken for the end of the file.
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than a block
    const ssize_t got = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0) {
      // A signal interrupted the read before any byte came. Going round again is harmless, as
      // begin_ is 0 and the move then changes nothing.
      if (errno == EINTR) continue;
      return Fail(0, std::string("cannot be read: ") + std::strerror(errno), error);
    }
    // Not yet the end for the caller: the next pass returns what is left in the buffer.
    if (got == 0) eof_ = true;
    end_ += static_cast<size_t>(got);
  }
}

// Works in three steps: get the values (quick way or layout), prove that they write back to the
// same characters, then check the date against the record before. The prev_ fields change only
// when all checks have passed. False with an empty *error is the end of the file.
bool DailyReader::ReadRecord(Day* day, bool* header, std::string* error) {
  std::string_view rec;
  error->clear();
  if (!NextLine(&rec, error)) return false;
  ++line_;
  // Only the first record sets crlf_, which Open uses for the record size. The CR itself is taken
  // off any record that has one.
  if (line_ == 1) crlf_ = !rec.empty() && rec.back() == '\r';
  if (!rec.empty() && rec.back() == '\r') rec.remove_suffix(1);
  const size_t daily_length = RecordLength(false);
  const size_t header_length = RecordLength(true);
  // Tested before the length: the mark's three bytes make the record longer, and the message about
  // columns would hide the real cause.
  if (line_ == 1 && rec.substr(0, 3) == "\xEF\xBB\xBF") {
    return Fail(line_, "starts with a byte-order mark, which vork does not write (saved by an editor?)",
                error);
  }
  if (rec.size() != daily_length && rec.size() != header_length) {
    return Fail(line_,
                "a record of " + std::to_string(rec.size()) + " columns; a daily record has " +
                    std::to_string(daily_length) + " (the day-15 header record " +
                    std::to_string(header_length) + ")",
                error);
  }
  *header = rec.size() == header_length;
  int32_t ints[3];
  // A header record always takes the layout's reader, because its name, position and run date are
  // needed as well.
  bool quick = !*header;
  // Year, month and day are fields of four characters at zero-based columns 2, 6 and 10.
  for (int k = 0; k < 3 && quick; ++k) quick = QuickInt(rec.data() + 2 + 4 * k, 4, &ints[k]);
  int32_t hundredths[kValueCount];
  bool negative[kValueCount];
  for (int k = 0; k < kValueCount && quick; ++k) {
    quick = QuickHundredths(rec.data() + kFirstValue[0] + kValueWidth * k, &hundredths[k], &negative[k]);
  }
  if (quick) {
    // Hundredths over 100 in float: the correctly rounded value of the
    // decimal text, as the layout's reader gives.
    for (int k = 0; k < kValueCount; ++k) {
      // 1234 becomes 12.34. A count of at most 99999 is exact in float, so only the division
      // rounds. The sign is put on afterwards because an integer 0 could not carry that of
      // "-0.00".
      const float f = static_cast<float>(hundredths[k]) / 100.0f;
      day->v[k] = negative[k] ? -f : f;
    }
  }
  if (quick) {
    rewritten_.clear();
    DailyLayout().WriteNumbers(ints, 3, day->v, kValueCount, &rewritten_);
    // The layout ends its record with CR LF, which rec no longer has: hence the 2 in the length
    // and the comparison over rec's characters alone.
    quick = rewritten_.size() == rec.size() + 2 && std::memcmp(rewritten_.data(), rec.data(), rec.size()) == 0;
  }
  if (quick) {
    day->year = ints[0];
    day->month = ints[1];
    day->day = ints[2];
  }
  if (!quick) {
    // The layout's own reader: the authority, and the messages.
    Text<20> name;
    float lat = 0, lon = 0, elev = 0;
    int32_t ry = 0, rm = 0, rd = 0;
    TextRecords src = TextRecords::OneRecord(rec, line_);
    ReadError err;
    const bool ok =
        *header ? HeaderLayout().Read(&src, {day->year, day->month, day->day, In(day->v, kValueCount),
                                             name, lat, lon, elev, ry, rm, rd},
                                      &err)
                : DailyLayout().Read(&src, {day->year, day->month, day->day, In(day->v, kValueCount)},
                                     &err);
    if (!ok) return Fail(0, err.Detail() + " is not a number", error);
    rewritten_.clear();
    if (*header) {
      HeaderLayout().Write({day->year, day->month, day->day, Out(day->v, kValueCount), name, lat, lon,
                            elev, ry, rm, rd},
                           &rewritten_);
    } else {
      DailyLayout().Write({day->year, day->month, day->day, Out(day->v, kValueCount)}, &rewritten_);
    }
    // Takes off the CR LF the layout wrote, as rec has lost its line end already.
    rewritten_.resize(rewritten_.size() - 2);
    if (rewritten_ != rec) {
      return Fail(line_,
                  "column " + std::to_string(FirstDifference(rec, rewritten_)) +
                      " is not as vork writes a daily record",
                  error);
    }
    // The name in the record replaces the one Open took from the file name.
    if (*header) {
      station_.name = std::string(name.Trimmed());
      station_.lat = lat;
      station_.lon = lon;
      station_.elev = elev;
      station_.run_year = ry;
      station_.run_month = rm;
      station_.run_day = rd;
    }
  }
  if (texts_) CopyTexts(rec, *header, day);
  // The order matters: DaysInMonth is called only with a month known to be from 1 to 12.
  if (day->month < 1 || day->month > 12 || day->day < 1 ||
      day->day > DaysInMonth(day->year, day->month)) {
    return Fail(line_,
                "no such date: year " + std::to_string(day->year) + ", month " +
                    std::to_string(day->month) + ", day " + std::to_string(day->day),
                error);
  }
  if (have_previous_) {
    // The day after the previous one, or 1 March after 28 February of a
    // leap year (leap years ignored).
    const bool next_day = day->year == prev_year_ && day->month == prev_month_ && day->day == prev_day_ + 1;
    // 31 December 1999 may be followed by 1 January 2000, 30 April by 1 May of the same year.
    const bool month_end = prev_day_ == DaysInMonth(prev_year_, prev_month_) && day->day == 1 &&
                           ((day->year == prev_year_ && day->month == prev_month_ + 1) ||
                            (day->year == prev_year_ + 1 && prev_month_ == 12 && day->month == 1));
    const bool skips_leap_day = day->year == prev_year_ && prev_month_ == 2 && prev_day_ == 28 &&
                                day->month == 3 && day->day == 1 && IsLeapYear(day->year);
    if (!next_day && !month_end && !skips_leap_day) {
      return Fail(line_,
                  Date(day->year, day->month, day->day) + " does not follow " +
                      Date(prev_year_, prev_month_, prev_day_),
                  error);
    }
    if (skips_leap_day) leap_days_missing_ = true;
  }
  // A run either has every 29 February or none.
  if (day->month == 2 && day->day == 29) leap_day_seen_ = true;
  // Both flags stay set for the rest of the file. A run that went from 28 February to 1 March in
  // 1996 is refused at 29 February 2000, and one with the day in 1996 at 1 March 2000.
  if (leap_day_seen_ && leap_days_missing_) {
    return Fail(line_, "29 February is in one leap year of the file and not in another", error);
  }
  // has_header is set only after this test, so a second header record is refused. As the very
  // first record a header is accepted, since there is no first year to compare with yet.
  if (*header && (station_.has_header || day->month != 1 || day->day != 15 ||
                  (have_previous_ && station_.first_year != day->year))) {
    return Fail(line_, "a header record on a day other than 15 January of the first year", error);
  }
  if (*header) station_.has_header = true;
  if (!have_previous_) {
    station_.first_year = day->year;
    station_.first_month = day->month;
    station_.first_day = day->day;
  }
  have_previous_ = true;
  prev_year_ = day->year;
  prev_month_ = day->month;
  prev_day_ = day->day;
  return true;
}

// Reads the first records through ReadRecord and keeps them in pending_ for Next, then works out
// the last date from the file's size. Only station_ is reset here; descriptor, buffer, line count
// and pending days are not, so a reader serves one file.
bool DailyReader::Open(const std::string& path, std::string* error) {
  station_ = Station();
  station_.file = path;
  {
    std::string base = path.substr(path.find_last_of('/') + 1);
    const size_t dot = base.find_last_of('.');
    // Only the last extension goes: "a.b.DLY" gives "a.b". This name stands unless a header record
    // brings another.
    station_.name = dot == std::string::npos ? base : base.substr(0, dot);
  }
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return Fail(0, std::string("cannot be opened: ") + std::strerror(errno), error);
  struct stat st {};
  if (fstat(fd_, &st) != 0) return Fail(0, std::string("cannot be read: ") + std::strerror(errno), error);
  // Up to the header record, which can only be 15 January of the first year.
  Day day;
  bool header = false;
  // From 1 January the 15th record is 15 January, so 15 are enough. The loop ends sooner at a
  // header record, outside January, or from the 15th on; a file starting in July keeps one record.
  while (pending_.size() < 15 && ReadRecord(&day, &header, error)) {
    pending_.push_back(day);
    if (header || day.month != 1 || day.day >= 15) break;
  }
  // ReadRecord clears *error at each call, so text here means that the last call failed, not that
  // the file ended.
  if (!error->empty()) return false;
  if (pending_.empty()) return Fail(0, "no daily records", error);
  // Every record after the header record has the ordinary length.
  const int64_t ordinary = static_cast<int64_t>(RecordLength(false)) + (crlf_ ? 2 : 1);
  const bool has_header = station_.has_header;
  const int64_t extra = has_header ? static_cast<int64_t>(RecordLength(true) - RecordLength(false)) : 0;
  // Rounded up, so that a last record without its line end still counts. With records of 80 bytes
  // including CR LF, three of them lacking the last CR LF make 238 bytes: (238 + 79) / 80 = 3.
  const int64_t records = (static_cast<int64_t>(st.st_size) - extra + ordinary - 1) / ordinary;
  const int64_t first = DaysFromCivil(station_.first_year, station_.first_month, station_.first_day);
  const int64_t header_index = has_header ? DaysFromCivil(station_.first_year, 1, 15) - first : -1;
  // Leap years ignored? The record where the first 29 February would be
  // tells: 29 February, or 1 March.
  bool no_leap = false;
  int32_t leap = station_.first_year;
  while (!IsLeapYear(leap) || DaysFromCivil(leap, 2, 29) < first) ++leap;
  // The index of the record that would hold the first 29 February. No leap day can have been
  // skipped before it, so the index is simply the difference in days.
  const int64_t at = DaysFromCivil(leap, 2, 29) - first;
  // A file that ends earlier does not reach a 29 February, and no_leap stays false.
  if (at < records) {
    char rec[16] = {};
    // Records after the header record start later by the header's additional characters.
    const off_t offset = static_cast<off_t>(at * ordinary + (has_header && at > header_index ? extra : 0));
    int32_t m = 0, d = 0;
    // pread leaves the file position alone; NextLine goes on reading from there. The 14 bytes
    // reach to the end of the day field.
    if (pread(fd_, rec, 14, offset) == 14 && QuickInt(rec + 6, 4, &m) && QuickInt(rec + 10, 4, &d)) {
      no_leap = !(m == 2 && d == 29);
    }
  }
  int64_t last = first + records - 1;
  // Each skipped 29 February moves the last date on by a day, which may bring another one into the
  // range, so this repeats until the date stays put. 1460 records from 1 January 2001 first give
  // 30 December 2004; one skipped day makes it 31 December, and the next pass changes nothing.
  while (no_leap) {
    int64_t skipped = 0;
    for (int32_t y = station_.first_year; DaysFromCivil(y, 1, 1) <= last; ++y) {
      skipped += IsLeapYear(y) && DaysFromCivil(y, 2, 29) >= first && DaysFromCivil(y, 2, 29) <= last;
    }
    const int64_t next = first + records - 1 + skipped;
    if (next == last) break;
    last = next;
  }
  int32_t y = 0;
  CivilFromDays(last, &y, &station_.last_month, &station_.last_day);
  station_.last_year = y;
  return true;
}

// Returns the days Open kept first, then goes on in the file. At the end of the file it also
// compares the last date read with the one Open worked out from the size.
bool DailyReader::Next(Day* day, std::string* error) {
  error->clear();
  if (next_pending_ < pending_.size()) {
    *day = pending_[next_pending_++];
    ++days_read_;
    return true;
  }
  bool header = false;
  if (!ReadRecord(day, &header, error)) {
    // An empty *error means the end was reached; a fault in a record keeps its own message.
    if (error->empty() && (prev_year_ != station_.last_year || prev_month_ != station_.last_month ||
                           prev_day_ != station_.last_day)) {
      // The names and the NetCDF time axis were made from the length.
      return Fail(0,
                  "the last record is of " + Date(prev_year_, prev_month_, prev_day_) +
                      ", not of " + Date(station_.last_year, station_.last_month, station_.last_day) +
                      " as the file's length gives (records with different line ends?)",
                  error);
    }
    return false;
  }
  ++days_read_;
  return true;
}

}  // namespace vork::exporter
