// The unit table: input files held whole in memory, output files buffered.
#include "common/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/errors.h"

namespace vork {

namespace {

constexpr int32_t kMaxUnit = 99;
// Output reaches the file in chunks of about this size.
constexpr size_t kFlushSize = 1 << 18;
// Far beyond any input of the program (a thousand years of observed days
// are some 25 MB); a device that never ends (a link to /dev/zero) stops
// here instead of filling the memory.
constexpr size_t kMaxInputSize = size_t{64} << 20;

struct Unit : RecordSource {
  enum Mode { kClosed, kInput, kOutput, kConsole } mode = kClosed;
  std::string name;  // trimmed
  // Input: the whole file, the offset of the next record, records read.
  std::string data;
  size_t next = 0;
  int32_t record = 0;
  uint64_t connection = 0;  // this input's own number, see UnitConnection
  // Output: the file and what is not yet written to it.
  std::FILE* file = nullptr;
  std::string buffer;
  bool failed = false;
  int error = 0;  // errno of the first failed write

  bool NextRecord(std::string_view* rec) override {
    if (next >= data.size()) return false;
    const char* base = data.data() + next;
    size_t left = data.size() - next;
    const void* lf = std::memchr(base, '\n', left);
    size_t len = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : left;
    next += lf ? len + 1 : len;
    // Also on a last record without its line feed: a CR LF file that lost
    // only its final LF reads as it would with it.
    if (len > 0 && base[len - 1] == '\r') --len;
    *rec = std::string_view(base, len);
    ++record;
    return true;
  }
  int32_t RecordNumber() const override { return record; }
};

// Unit 6 is the console unless a file is connected to it. (The one console
// read, the pause after a failed wind lookup, reads standard input itself.)
void ConnectConsole(int32_t unit, Unit& u) {
  if (unit == kConsoleUnit) {
    u.mode = Unit::kConsole;
    u.name = "stdout";
  }
}

struct UnitTable {
  Unit units[kMaxUnit + 1];
  UnitTable() {
    ConnectConsole(kConsoleUnit, units[kConsoleUnit]);
  }
};

// Made at its first use; every statement after that only tests the pointer.
// Like the units themselves, the table serves one thread.
[[gnu::noinline]] UnitTable* MakeUnitTable() {
  static UnitTable table;
  return &table;
}
UnitTable* unit_table = nullptr;

inline Unit& Table(int32_t unit) {
  if (!unit_table) [[unlikely]] unit_table = MakeUnitTable();
  return unit_table->units[unit];
}

bool ValidUnit(int32_t unit) { return unit >= 1 && unit <= kMaxUnit; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string MessageFor(std::string_view what, int32_t unit, std::string_view name) {
  return std::string(what) + ", unit " + std::to_string(unit) + ", file " + std::string(name);
}

[[noreturn]] void Fail(const char* what, int32_t unit, std::string_view name,
                       const std::string& detail = "") {
  std::string m = MessageFor(what, unit, name);
  if (!detail.empty()) m += " (" + detail + ")";
  throw RunError(m);
}

// The system's reason for the last failed call, for the message's detail.
std::string Reason(int error) { return error != 0 ? std::strerror(error) : ""; }

[[noreturn, gnu::noinline, gnu::cold]] void NotConnected(int32_t unit, bool input) {
  throw RunError(std::string(input ? "read on a unit not open for input" : "write on a unit not open for output") +
                 ", unit " + std::to_string(unit));
}

inline Unit& Connected(int32_t unit, bool input) {
  if (ValidUnit(unit)) {
    Unit& u = Table(unit);
    if (input ? u.mode == Unit::kInput : (u.mode == Unit::kOutput || u.mode == Unit::kConsole)) {
      return u;
    }
  }
  NotConnected(unit, input);
}

// Writes out the buffered output; false on a failed write.
bool Drain(Unit& u) {
  if (u.buffer.empty() || u.failed) {
    u.buffer.clear();
    return !u.failed;
  }
  errno = 0;
  if (std::fwrite(u.buffer.data(), 1, u.buffer.size(), u.file) != u.buffer.size()) {
    u.failed = true;
    u.error = errno;
  }
  u.buffer.clear();
  return !u.failed;
}

void Disconnect(int32_t unit, Unit& u) {
  u.mode = Unit::kClosed;
  u.name.clear();
  u.data.clear();
  u.data.shrink_to_fit();
  u.next = 0;
  u.record = 0;
  u.connection = 0;
  u.file = nullptr;
  u.buffer.clear();
  u.failed = false;
  u.error = 0;
  ConnectConsole(unit, u);
}

}  // namespace

void OpenInput(int32_t unit, std::string_view name) {
  name = Trim(name);
  if (!ValidUnit(unit)) Fail("file not found", unit, name);
  CloseUnit(unit);
  Unit& u = Table(unit);
  std::string path(name);
  // A name with a NUL byte would open another file than the one named.
  if (path.find('\0') != std::string::npos) Fail("file not found", unit, name);
  // Open read-only: a missing file must not be created. Without O_NONBLOCK
  // a named pipe that nobody writes would block the open for ever.
  // A missing file needs no reason beyond the message itself; any other
  // failure (no permission, a directory) says which it was.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Fail("file not found", unit, name, errno == ENOENT ? "" : Reason(errno));
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  }
  std::FILE* f = error != 0 ? nullptr : fdopen(fd, "rb");
  if (!f) {
    if (error == 0) error = errno;
    close(fd);
    Fail("file not found", unit, name, Reason(error));
  }
  std::string data;
  if (S_ISREG(st.st_mode) && st.st_size > 0 && static_cast<size_t>(st.st_size) <= kMaxInputSize) {
    data.reserve(static_cast<size_t>(st.st_size));
  }
  char chunk[1 << 16];
  size_t n;
  errno = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && data.size() <= kMaxInputSize) {
    data.append(chunk, n);
  }
  const bool bad = std::ferror(f) != 0;
  error = errno;
  std::fclose(f);
  if (bad) Fail("file not found", unit, name, Reason(error));
  if (data.size() > kMaxInputSize) Fail("input file too large", unit, name);
  // Editors that save UTF-8 may start the file with a byte-order mark; it
  // would shift the first record's columns.
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
  static uint64_t connections = 0;
  u.mode = Unit::kInput;
  u.name = path;
  u.data = std::move(data);
  u.connection = ++connections;
}

void OpenOutput(int32_t unit, std::string_view name) {
  name = Trim(name);
  if (!ValidUnit(unit)) Fail("open failure", unit, name);
  CloseUnit(unit);
  Unit& u = Table(unit);
  std::string path(name);
  if (path.empty() || path.find('\0') != std::string::npos) Fail("open failure", unit, name);
  // O_NONBLOCK: a named pipe without a reader fails the open instead of
  // blocking it for ever; writes block as usual.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0 && fcntl(fd, F_SETFL, 0) != 0) {
    error = errno;
    close(fd);
    fd = -1;
  }
  std::FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (!f) {
    if (fd >= 0) {
      error = errno;
      close(fd);
    }
    Fail("open failure", unit, name, Reason(error));
  }
  // The unit keeps its own buffer: each drain goes to the file as one
  // write, not through the stream's small buffer.
  std::setvbuf(f, nullptr, _IONBF, 0);
  u.mode = Unit::kOutput;
  u.name = path;
  u.file = f;
  u.buffer.reserve(kFlushSize + 4096);
}

void RewindUnit(int32_t unit) {
  if (!ValidUnit(unit)) return;
  Unit& u = Table(unit);
  if (u.mode == Unit::kInput) {
    u.next = 0;
    u.record = 0;
  }
}

void CloseUnit(int32_t unit) {
  if (!ValidUnit(unit)) return;
  Unit& u = Table(unit);
  if (u.mode == Unit::kConsole) {
    std::fflush(stdout);
    return;
  }
  if (u.mode != Unit::kOutput) {
    Disconnect(unit, u);
    return;
  }
  bool ok = Drain(u);
  int error = u.error;
  errno = 0;
  if (std::fclose(u.file) != 0) {
    if (ok) error = errno;
    ok = false;
  }
  std::string name = u.name;
  Disconnect(unit, u);
  if (!ok) Fail("write error", unit, name, Reason(error));
}

void CloseAllUnits() {
  std::string first;
  for (int32_t unit = 1; unit <= kMaxUnit; ++unit) {
    try {
      CloseUnit(unit);
    } catch (const RunError& e) {
      if (first.empty()) first = e.what();
    }
  }
  if (!first.empty()) throw RunError(first);
}

std::string_view UnitFileName(int32_t unit) {
  if (!ValidUnit(unit)) return {};
  Unit& u = Table(unit);
  return u.mode == Unit::kInput || u.mode == Unit::kOutput ? std::string_view(u.name)
                                                           : std::string_view();
}

std::string_view UnitText(int32_t unit) {
  if (!ValidUnit(unit)) return {};
  const Unit& u = Table(unit);
  return u.mode == Unit::kInput ? std::string_view(u.data) : std::string_view();
}

uint64_t UnitConnection(int32_t unit) {
  if (!ValidUnit(unit)) return 0;
  const Unit& u = Table(unit);
  return u.mode == Unit::kInput ? u.connection : 0;
}

int32_t UnitRecordNumber(int32_t unit) {
  if (!ValidUnit(unit)) return 0;
  const Unit& u = Table(unit);
  return u.mode == Unit::kInput ? u.record : 0;
}

std::string UnitMessage(std::string_view what, int32_t unit) {
  return MessageFor(what, unit, UnitFileName(unit));
}

void ReportErrorLine(std::string_view message) {
  std::fflush(stdout);  // console lines before the error line
  // One line on the terminal whatever a file held.
  std::fprintf(stderr, "%s\n", PrintableLine(message).c_str());
  std::fflush(stderr);
}

namespace {

// A write statement to `unit` of what write_to(std::string*) appends, which
// returns false on a conversion error.
template <class WriteTo>
void WriteStatement(int32_t unit, WriteTo write_to) {
  Unit& u = Connected(unit, false);
  if (u.mode == Unit::kConsole) {
    // The console takes plain line feeds.
    static std::string line;
    line.clear();
    bool ok = write_to(&line);
    size_t j = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') continue;
      line[j++] = line[i];
    }
    errno = 0;
    bool written = std::fwrite(line.data(), 1, j, stdout) == j;
    if (written && std::fflush(stdout) != 0) written = false;
    const int error = errno;
    if (!ok) Fail("output conversion error", unit, u.name);
    if (!written) Fail("write error", unit, u.name, Reason(error));
    return;
  }
  bool ok = write_to(&u.buffer);
  if (!ok) Fail("output conversion error", unit, u.name);
  if (u.buffer.size() >= kFlushSize && !Drain(u))
    Fail("write error", unit, u.name, Reason(u.error));
}

}  // namespace

void Write(int32_t unit, const Layout& layout, std::initializer_list<Out> values) {
  WriteStatement(unit, [&](std::string* out) { return layout.Write(values, out); });
}

void WriteNumbers(int32_t unit, const Layout& layout, std::span<const int32_t> ints,
                  std::span<const float> reals) {
  WriteStatement(unit, [&](std::string* out) {
    return layout.WriteNumbers(ints.data(), static_cast<int32_t>(ints.size()), reals.data(),
                               static_cast<int32_t>(reals.size()), out);
  });
}

void Read(int32_t unit, const Layout& layout, std::initializer_list<In> values) {
  Unit& u = Connected(unit, true);
  ReadError err;
  if (layout.Read(&u, values, &err)) return;
  Fail(err.kind == ReadError::kEndOfFile ? "end-of-file during read" : "input conversion error", unit,
       u.name, err.Detail());
}

bool TryRead(int32_t unit, const Layout& layout, std::initializer_list<In> values) {
  Unit& u = Connected(unit, true);
  ReadError err;
  return layout.Read(&u, values, &err);
}

void ReadFreeForm(int32_t unit, std::initializer_list<In> values, std::string_view end_hint) {
  Unit& u = Connected(unit, true);
  ReadError err;
  if (ReadFree(&u, values, &err)) return;
  if (err.kind == ReadError::kEndOfFile && !end_hint.empty()) {
    throw RunError(MessageFor("end-of-file during read", unit, u.name) + " (" + err.Detail() +
                   "): " + std::string(end_hint));
  }
  Fail(err.kind == ReadError::kEndOfFile ? "end-of-file during read" : "input conversion error", unit,
       u.name, err.Detail());
}

}  // namespace vork
