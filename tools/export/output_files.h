// The files an export writes: each under a temporary name in its target's
// directory, and all renamed to their names only after every one was
// written and closed, so that a failure leaves every earlier file as it was
// and no temporary file behind.
#ifndef VORK_TOOLS_EXPORT_OUTPUT_FILES_H_
#define VORK_TOOLS_EXPORT_OUTPUT_FILES_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace vork::exporter {

// Where a path leads: the file itself when it exists (links followed),
// else its directory and last name.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;  // empty when the file exists
  bool operator==(const FileIdentity& o) const {
    return dev == o.dev && ino == o.ino && name == o.name;
  }
};
// False when neither the file nor its directory can be looked up.
bool IdentifyPath(const std::string& path, FileIdentity* id);

// One output being written: buffered, every failure with its reason.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file for `target`, registered in `set`.
  bool Create(const std::string& target, class OutputSet* set, std::string* error);
  // The temporary file's name (for libraries that write it themselves).
  const std::string& temp() const { return temp_; }
  const std::string& target() const { return target_; }
  std::string& buffer() { return buffer_; }
  // Writes the buffer out when it has grown past a block.
  bool MaybeFlush(std::string* error) { return buffer_.size() < kFlushAt || Flush(error); }
  bool Flush(std::string* error);
  // Writes `bytes` at `offset`, over what was written there (a header
  // completed after the data).
  bool WriteAt(std::string_view bytes, off_t offset, std::string* error);
  // Flushes and closes; the file stays under its temporary name.
  bool Close(std::string* error);
  // Removes the temporary file.
  void Discard();

  static constexpr size_t kFlushAt = 1 << 20;

 private:
  bool Failed(const char* what, std::string* error);
  std::string target_, temp_;
  std::string buffer_;
  int fd_ = -1;
};

// Every temporary file of the run: renamed together, or all removed (also
// on SIGINT, SIGTERM and SIGHUP).
class OutputSet {
 public:
  OutputSet();
  ~OutputSet();
  // Registers the temporary file for `target` (before it is created) and
  // returns its name.
  std::string Add(const std::string& target);
  // Renames every file to its target; false with *error at the first
  // failure (the files not yet renamed are removed).
  bool CommitAll(std::string* error);
  void DiscardAll();
};

}  // namespace vork::exporter

#endif  // VORK_TOOLS_EXPORT_OUTPUT_FILES_H_
