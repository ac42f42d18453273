// vork-batch-hash: the hashing helper of vork-batch run. For each output
// of a shard it gives the stat record (size, modification time in ns,
// inode) and two SHA-256 digests, of the file as written and with its run
// date blanked to '#', hashed side by side from one read.
//
// Standard input: tasks, each an id and file paths, every one ended by a
// NUL byte, the task by one more. Standard output: "ready" once it runs,
// then a line per task as its files are hashed (in any order):
//   ID TAB SIZE MTIME_NS INODE SHA256 SHA256_MASKED [TAB ... per file]
// with "!ERRNO" in place of a file's fields where it cannot be read. It
// ends once standard input has ended and every task is answered, or with
// its parent (it hashes for vork-batch only).
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "run_date_regions.h"
#include "twin_sha256.h"

namespace {

using vork::batch::RunDateRegions;
using vork::batch::TwinSha256;

constexpr char kUsage[] =
    "usage: vork-batch-hash [--threads N] [--nice N]\n"
    "The hashing helper vork-batch run starts (it is not run by hand): it reads\n"
    "tasks of file paths on standard input and writes, per file, its size,\n"
    "modification time, inode, SHA-256 and SHA-256 with the run date blanked.\n";

// Exit status when the processor lacks the SHA instructions: vork-batch
// then hashes by itself.
constexpr int kUnsupported = 3;
// Bytes hashed per step: a chunk with the run date in it is masked in a
// copy that stays in the cache.
constexpr size_t kChunk = 64 * 1024;

struct Task {
  std::string id;
  std::vector<std::string> paths;
};

// " SIZE MTIME INODE SHA MASKED" of one file, or "!ERRNO".
std::string HashFile(const std::string& path, std::vector<unsigned char>* scratch) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "!" + std::to_string(errno);
  struct stat st;
  const int err = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : 0;
  if (err) {
    close(fd);
    return "!" + std::to_string(err);
  }
  const size_t n = static_cast<size_t>(st.st_size);
  const unsigned char* data = nullptr;
  if (n) {
    // Mapped with its pages at once: reading into memory would copy it.
    void* map = mmap(nullptr, n, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (map == MAP_FAILED) {
      const int err = errno;
      close(fd);
      return "!" + std::to_string(err);
    }
    data = static_cast<const unsigned char*>(map);
  }
  close(fd);
  const auto regions = RunDateRegions(data, n);
  TwinSha256 sha;
  size_t next = 0;  // the first region that may reach into the chunk
  for (size_t at = 0; at < n; at += kChunk) {
    const size_t len = std::min(kChunk, n - at);
    while (next < regions.size() && regions[next].second <= at) ++next;
    if (next == regions.size() || regions[next].first >= at + len) {
      sha.Update(data + at, data + at, len);
      continue;
    }
    scratch->assign(data + at, data + at + len);
    for (size_t r = next; r < regions.size() && regions[r].first < at + len; ++r) {
      const size_t begin = std::max(regions[r].first, at), end = std::min(regions[r].second, at + len);
      if (begin < end) std::memset(scratch->data() + (begin - at), '#', end - begin);
    }
    sha.Update(data + at, scratch->data(), len);
  }
  if (n) munmap(const_cast<unsigned char*>(data), n);
  std::string raw, masked;
  sha.Finish(&raw, &masked);
  const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return " " + std::to_string(n) + " " + std::to_string(mtime) + " " +
         std::to_string(static_cast<unsigned long long>(st.st_ino)) + " " + raw + " " + masked;
}

class Queue {
 public:
  void Push(Task task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }
  void Close() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }
  // False once closed and empty.
  bool Pop(Task* task) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return closed_ || !tasks_.empty(); });
    if (tasks_.empty()) return false;
    *task = std::move(tasks_.front());
    tasks_.pop_front();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
  bool closed_ = false;
};

std::mutex output_mutex;

void Answer(const std::string& line) {
  std::lock_guard<std::mutex> lock(output_mutex);
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0) {
    _exit(1);  // vork-batch has gone
  }
}

void Work(Queue* queue) {
  std::vector<unsigned char> scratch;
  Task task;
  while (queue->Pop(&task)) {
    std::string line = task.id;
    for (const auto& path : task.paths) line += "\t" + HashFile(path, &scratch);
    Answer(line + "\n");
  }
}

bool ParseCount(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno || end == text || *end || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 1, niceness = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if ((arg == "--threads" || arg == "--nice") && i + 1 < argc &&
        ParseCount(argv[i + 1], arg == "--threads" ? 1 : 0, arg == "--threads" ? 1024 : 19,
                   arg == "--threads" ? &threads : &niceness)) {
      ++i;
      continue;
    }
    std::fprintf(stderr, "vork-batch-hash: bad argument %s\n%s", argv[i], kUsage);
    return 2;
  }
  if (!TwinSha256::Supported()) {
    std::fputs("vork-batch-hash: this processor has no SHA instructions\n", stderr);
    return kUnsupported;
  }
  // Ended with vork-batch however it ends; Ctrl-C is vork-batch's to take.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  signal(SIGINT, SIG_IGN);
  // The threads made below share this priority: they hash on the cores
  // the vork processes leave free.
  if (niceness && nice(niceness) == -1) {
    // Only a failure to lower the priority is possible here: hash anyway.
  }
  Answer("ready\n");

  Queue queue;
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back(Work, &queue);
  std::string pending;
  Task task;
  bool have_id = false;
  char buffer[1 << 16];
  ssize_t got;
  // read(), not fread(): a task must be taken as soon as it comes.
  while ((got = read(0, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got < 0) continue;
    pending.append(buffer, got);
    size_t at = 0;
    for (size_t nul; (nul = pending.find('\0', at)) != std::string::npos; at = nul + 1) {
      std::string field = pending.substr(at, nul - at);
      if (!have_id) {
        task.id = std::move(field);
        have_id = true;
      } else if (!field.empty()) {
        task.paths.push_back(std::move(field));
      } else {
        queue.Push(std::move(task));
        task = Task();
        have_id = false;
      }
    }
    pending.erase(0, at);
  }
  queue.Close();
  for (auto& w : workers) w.join();
  return 0;
}
