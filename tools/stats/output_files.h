// The files a tool names on its command line: outputs that would overwrite
// an input or each other are refused, and outputs reach their names
// together, complete, or not at all.
#ifndef VORK_TOOLS_STATS_OUTPUT_FILES_H_
#define VORK_TOOLS_STATS_OUTPUT_FILES_H_

#include <string>
#include <vector>

namespace vork::stats {

// A file of the command line and what it is, for messages ("the input
// file" for an input, "STATS_FILE" for an output).
struct NamedFile {
  std::string what;
  std::string path;
};

// False with *err naming both when an output is one of the inputs or two
// outputs are one file: the same file by device and inode (any spelling, a
// hard or symbolic link), or, for names not there yet, the same path.
// Devices (/dev/null) are no file of anybody's and are not compared.
bool CheckOutputPaths(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                      std::string* err);

struct OutputText {
  std::string path;
  std::string text;
};

// Writes each text under a temporary name in the directory of its target
// (through a symbolic link, the file it points to), flushed to the disk,
// and renames them into place only once all were written. A target that
// exists as no regular file (/dev/null, a pipe) is written directly, after
// the others were written and before any is renamed. On failure returns
// false with *err naming the file and the system's reason: no target has
// changed and no temporary file is left. SIGINT, SIGTERM and SIGHUP wait until it
// returns.
bool WriteOutputs(const std::vector<OutputText>& outputs, std::string* err);

// Writes all of text to fd, again after an interrupted write; false with
// errno set (EIO for a write that wrote nothing) on failure.
bool WriteAllTo(int fd, const std::string& text);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_OUTPUT_FILES_H_
