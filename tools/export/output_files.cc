/*
 * Buffers output into temporary files and moves them into place as one batch. OutputFile::Create
 * first has OutputSet::Add register the temporary name, then opens it; data collects in the
 * buffer, goes out through Flush, and Close must succeed before CommitAll renames the files. The
 * registry is global because a signal handler takes no object, so one OutputSet at a time can
 * exist, and it must outlive the writing.
 */
#include "output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vork::exporter {
namespace {

// The registered files, as plain C strings the signal handler can unlink.
struct Pending {
  // Same pointer as in g_temps, which owns it: freed once, through that array.
  char* temp;
  std::string target;
  bool renamed;
};
std::vector<Pending>* g_pending = nullptr;
// A plain array and a count, since a handler cannot safely walk a std::vector that may be
// changing.
char** volatile g_temps = nullptr;
volatile sig_atomic_t g_temp_count = 0;
size_t g_temp_capacity = 0;

// Calls only async-signal-safe functions. Raising the signal again under its default action makes
// the parent process see a death by signal, not a normal exit.
void OnSignal(int sig) {
  for (sig_atomic_t i = 0; i < g_temp_count; ++i) unlink(g_temps[i]);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Holds the signals back for a scope, so that OnSignal never sees the array while realloc is
// moving it.
class BlockSignals {
 public:
  BlockSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~BlockSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// "out.nc" gives ".", "/out.nc" gives "/", "a/b.nc" gives "a".
std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool IdentifyPath(const std::string& path, FileIdentity* id) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    *id = {st.st_dev, st.st_ino, ""};
    return true;
  }
  if (stat(Parent(path).c_str(), &st) != 0) return false;
  *id = {st.st_dev, st.st_ino, path.substr(path.find_last_of('/') + 1)};
  return true;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
}

bool OutputFile::Failed(const char* what, std::string* error) {
  *error = target_ + ": " + what + ": " + std::strerror(errno);
  return false;
}

bool OutputFile::Create(const std::string& target, OutputSet* set, std::string* error) {
  target_ = target;
  temp_ = set->Add(target);
  // O_EXCL makes an existing file of that name an error instead of overwriting it.
  fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) return Failed("cannot be created", error);
  // 1 MiB plus a quarter, so an append that overshoots the flush mark by up to 256 KiB does not
  // reallocate.
  buffer_.reserve(kFlushAt + (kFlushAt >> 2));
  return true;
}

bool OutputFile::Flush(std::string* error) {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed("cannot be written", error);
    }
    // write may take only part of the bytes; the loop goes on from there.
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool OutputFile::WriteAt(std::string_view bytes, off_t offset, std::string* error) {
  size_t done = 0;
  while (done < bytes.size()) {
    // pwrite leaves the file position alone, so a later Flush still continues where the last one
    // ended.
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done,
                             offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed("cannot be written", error);
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::Close(std::string* error) {
  if (!Flush(error)) return false;
  const int fd = fd_;
  // Cleared before close, so that the destructor cannot close the descriptor again, even after a
  // failure.
  fd_ = -1;
  if (close(fd) != 0) return Failed("cannot be written", error);
  return true;
}

void OutputFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
}

OutputSet::OutputSet() {
  g_pending = new std::vector<Pending>();
  // A file bigger than the limit (ulimit -f) fails its write with EFBIG
  // instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
}

OutputSet::~OutputSet() {
  DiscardAll();
  for (sig_atomic_t i = 0; i < g_temp_count; ++i) std::free(g_temps[i]);
  std::free(g_temps);
  g_temps = nullptr;
  g_temp_count = 0;
  g_temp_capacity = 0;
  delete g_pending;
  g_pending = nullptr;
}

std::string OutputSet::Add(const std::string& target) {
  const std::string temp = target + ".tmp-vork-export-" + std::to_string(getpid());
  BlockSignals block;
  if (static_cast<size_t>(g_temp_count) == g_temp_capacity) {
    g_temp_capacity = g_temp_capacity == 0 ? 16 : 2 * g_temp_capacity;
    g_temps = static_cast<char**>(std::realloc(g_temps, g_temp_capacity * sizeof(char*)));
    if (g_temps == nullptr) std::abort();
  }
  char* copy = strdup(temp.c_str());
  if (copy == nullptr) std::abort();
  g_temps[g_temp_count] = copy;
  // Counted only once its slot is filled, as the handler reads every slot below the count.
  g_temp_count = g_temp_count + 1;
  g_pending->push_back({copy, target, false});
  return temp;
}

bool OutputSet::CommitAll(std::string* error) {
  for (Pending& p : *g_pending) {
    if (rename(p.temp, p.target.c_str()) != 0) {
      *error = p.target + ": cannot be written (renaming " + p.temp + "): " + std::strerror(errno);
      // Comes after the message is built, because unlink may change errno. Targets already renamed
      // keep their new contents.
      DiscardAll();
      return false;
    }
    p.renamed = true;
  }
  return true;
}

void OutputSet::DiscardAll() {
  if (g_pending == nullptr) return;
  for (const Pending& p : *g_pending) {
    if (!p.renamed) unlink(p.temp);
  }
}

}  // namespace vork::exporter
