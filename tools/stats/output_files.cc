#include "output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vork::stats {
namespace {

namespace fs = std::filesystem;

bool IsDevice(const struct stat& st) { return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode); }

// The path a name stands for once it exists: absolute, links resolved as
// far as they go.
std::string PathOf(const std::string& name) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(name, ec), ec);
  return ec ? name : p.string();
}

// Whether two command-line names are one file.
bool Same(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  const bool ea = stat(a.c_str(), &sa) == 0, eb = stat(b.c_str(), &sb) == 0;
  if (ea && eb) return !IsDevice(sa) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (ea || eb) return false;
  return PathOf(a) == PathOf(b);
}

std::string Reason() { return std::strerror(errno); }

// SIGINT, SIGTERM and SIGHUP held back while it lives: a file half renamed is
// worse than an interrupt that waits a few milliseconds.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// One output on its way: the file it lands in and its temporary name
// ("" when written directly).
struct Staged {
  std::string target;
  std::string temp;
};

}  // namespace

bool WriteAllTo(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool CheckOutputPaths(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                      std::string* err) {
  for (size_t k = 0; k < outputs.size(); ++k) {
    for (const NamedFile& in : inputs) {
      if (Same(outputs[k].path, in.path)) {
        *err = outputs[k].path + " is " + in.what +
               (outputs[k].path == in.path ? "" : " " + in.path) +
               ": the output needs another name";
        return false;
      }
    }
    for (size_t j = 0; j < k; ++j) {
      if (!Same(outputs[k].path, outputs[j].path)) continue;
      *err = outputs[j].path == outputs[k].path
                 ? outputs[j].what + " and " + outputs[k].what + " are both " + outputs[k].path
                 : outputs[j].what + " " + outputs[j].path + " and " + outputs[k].what + " " +
                       outputs[k].path + " are one file";
      *err += ": give two names";
      return false;
    }
  }
  return true;
}

bool WriteOutputs(const std::vector<OutputText>& outputs, std::string* err) {
  HeldSignals held;
  std::vector<Staged> staged;
  auto fail = [&](const std::string& path, const std::string& what) {
    *err = "cannot write " + path + " (" + what + "); no file was changed";
    for (const Staged& s : staged) {
      if (!s.temp.empty()) unlink(s.temp.c_str());
    }
    return false;
  };
  const mode_t mask = umask(0);
  umask(mask);
  // The regular files first, under temporary names.
  for (const OutputText& out : outputs) {
    struct stat st;
    const bool exists = stat(out.path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
      if (S_ISDIR(st.st_mode)) return fail(out.path, "it is a directory");
      staged.push_back({out.path, ""});
      continue;
    }
    std::error_code ec;
    std::string target = out.path;
    if (exists) {
      // Through a link: the file it points to is replaced, the link stays.
      const fs::path resolved = fs::canonical(out.path, ec);
      if (!ec) target = resolved.string();
    }
    const fs::path dir = fs::path(target).parent_path();
    std::string temp = (dir.empty() ? fs::path(".") : dir) /
                       ("." + fs::path(target).filename().string() + ".XXXXXX");
    const int fd = mkstemp(temp.data());
    if (fd < 0) return fail(out.path, Reason());
    staged.push_back({target, temp});
    // The mode a new file gets, or the one the replaced file had.
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~mask);
    if (fchmod(fd, mode) != 0 || !WriteAllTo(fd, out.text) || fsync(fd) != 0) {
      const std::string why = Reason();
      close(fd);
      return fail(out.path, why);
    }
    if (close(fd) != 0) return fail(out.path, Reason());
  }
  // Then what is written in place, each only once the files above are safe.
  for (size_t k = 0; k < outputs.size(); ++k) {
    if (!staged[k].temp.empty()) continue;
    const int fd = open(outputs[k].path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(outputs[k].path, Reason());
    fcntl(fd, F_SETFL, 0);
    if (!WriteAllTo(fd, outputs[k].text)) {
      const std::string why = Reason();
      close(fd);
      return fail(outputs[k].path, why);
    }
    if (close(fd) != 0) return fail(outputs[k].path, Reason());
  }
  for (size_t k = 0; k < staged.size(); ++k) {
    if (staged[k].temp.empty()) continue;
    if (rename(staged[k].temp.c_str(), staged[k].target.c_str()) != 0) {
      const std::string why = Reason();
      // The ones renamed already are complete; the rest stay as they were.
      for (size_t j = k; j < staged.size(); ++j) {
        if (!staged[j].temp.empty()) unlink(staged[j].temp.c_str());
      }
      *err = "cannot rename " + staged[k].temp + " to " + staged[k].target + " (" + why + ")";
      return false;
    }
  }
  return true;
}

}  // namespace vork::stats
