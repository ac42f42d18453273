// The sample records of the user guide are real: every code block marked
// <!-- example: FILE --> must appear, line for line, in FILE of the bundled
// example working directory after a run (an input file as it is, an output
// file as the run wrote it), apart from the run date and time. A line "..."
// in a sample stands for any number of the file's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/example_run.h"
#include "support/run_date.h"
#include "support/scratch_dir.h"

namespace vork {
namespace {

namespace fs = std::filesystem;
using testing_support::MaskRunDate;
using testing_support::ScratchDir;
using testing_support::SplitLines;

struct Sample {
  std::string file;
  int line;  // of the guide, for messages
  std::vector<std::string> records;
};

std::vector<Sample> MarkedSamples(const std::vector<std::string>& guide) {
  const std::string mark = "<!-- example: ";
  std::vector<Sample> samples;
  for (size_t i = 0; i + 1 < guide.size(); ++i) {
    if (guide[i].rfind(mark, 0) != 0) continue;
    Sample s;
    s.file = guide[i].substr(mark.size(), guide[i].find(" -->") - mark.size());
    s.line = static_cast<int>(i + 1);
    EXPECT_EQ(0u, guide[i + 1].rfind("```", 0)) << "guide line " << s.line << ": no code block";
    size_t j = i + 2;
    for (; j < guide.size() && guide[j].rfind("```", 0) != 0; ++j) s.records.push_back(guide[j]);
    samples.push_back(s);
    i = j;
  }
  return samples;
}

// The file's records as the guide shows them: no CR, no run date.
std::vector<std::string> Records(const std::string& text) {
  std::string masked = MaskRunDate(text);
  return SplitLines(masked);
}

// Where the sample fails to match, or "". Each run of lines between "..."
// lines must appear whole, after the previous run.
std::string Mismatch(const Sample& s, const std::vector<std::string>& file) {
  std::vector<std::string> want;
  for (const auto& r : s.records) want.push_back(r == "..." ? r : Records(r + "\r\n").at(0));
  size_t at = 0;
  for (size_t k = 0; k < want.size();) {
    if (want[k] == "...") {
      ++k;
      continue;
    }
    size_t len = 0;
    while (k + len < want.size() && want[k + len] != "...") ++len;
    bool found = false;
    for (size_t start = at; start + len <= file.size() && !found; ++start) {
      bool all = true;
      for (size_t n = 0; n < len && all; ++n) all = file[start + n] == want[k + n];
      if (all) {
        found = true;
        at = start + len;
      }
    }
    if (!found) return "no match from sample line \"" + want[k] + "\"";
    k += len;
  }
  return "";
}

TEST(GuideSamples, AreRealRecordsOfTheBundledExample) {
  const fs::path source = fs::path(VORK_SOURCE_DIR) / "examples" / "run";
  ScratchDir dir;
  ASSERT_EQ(0, testing_support::RunVorkInCopy(source, dir)) << dir.Text("stderr.txt");
  EXPECT_EQ("", dir.Text("stderr.txt"));

  const auto guide = testing_support::ReadLines(
      (fs::path(VORK_SOURCE_DIR) / "docs" / "user-guide.md").string());
  const std::vector<Sample> samples = MarkedSamples(guide);
  EXPECT_GE(samples.size(), 8u);
  for (const Sample& s : samples) {
    ASSERT_TRUE(dir.Exists(s.file)) << "guide line " << s.line << ": no file " << s.file;
    EXPECT_NE(std::count_if(s.records.begin(), s.records.end(),
                            [](const std::string& r) { return r != "..."; }),
              0)
        << "guide line " << s.line << ": an empty sample";
    EXPECT_EQ("", Mismatch(s, Records(dir.Text(s.file)))) << "guide line " << s.line << ", "
                                                           << s.file;
  }
}

}  // namespace
}  // namespace vork
