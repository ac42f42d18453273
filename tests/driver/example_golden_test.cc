// Two working directories run whole and compared byte for byte with the
// files kept for them, apart from the run date and time: the bundled example
// (kept in tests/driver/golden/) and a station with observed weather
// (tests/driver/observed_run/, kept in tests/driver/golden_observed/). Any
// change of any column of any output file shows up here.
// After a deliberate change of the output, rewrite the kept files with
//   VORK_UPDATE_GOLDEN=1 vork_tests --gtest_filter='ExampleGolden.*'
// and review the difference before committing it. That run fails on purpose,
// so that a variable left set never turns the comparison into a pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/example_run.h"
#include "support/run_date.h"
#include "support/scratch_dir.h"

namespace vork::testing_support {
namespace {

namespace fs = std::filesystem;
using testing_support::MaskRunDate;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// Runs the program in a copy of `source` and compares each output file of
// the stations with its copy in `golden`, or rewrites that copy.
void CompareWithKeptCopies(const fs::path& source, const fs::path& golden,
                           std::initializer_list<const char*> stations) {
  ScratchDir dir;
  ASSERT_EQ(0, testing_support::RunVorkInCopy(source, dir)) << dir.Text("stderr.txt");

  const bool update = std::getenv("VORK_UPDATE_GOLDEN") != nullptr;
  if (update) fs::create_directories(golden);
  int compared = 0;
  for (const char* station : stations) {
    for (const char* ext : {".OUT", ".DLY", ".ERR"}) {
      const std::string name = std::string(station) + ext;
      const std::string got = MaskRunDate(dir.Text(name));
      ASSERT_FALSE(got.empty()) << name;
      if (update) {
        WriteFile(golden / name, got);
        continue;
      }
      const std::string want = ReadFile(golden / name);
      ASSERT_FALSE(want.empty()) << "no kept copy of " << name;
      if (got != want) {
        size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
        const size_t line = 1 + std::count(want.begin(), want.begin() + at, '\n');
        ADD_FAILURE() << name << " differs from its kept copy from line " << line << " on";
      }
      ++compared;
    }
  }
  if (update) {
    FAIL() << "VORK_UPDATE_GOLDEN is set: the kept copies in " << golden.string()
           << " were rewritten, nothing was compared; review them and run again without it";
  }
  EXPECT_EQ(3 * static_cast<int>(stations.size()), compared);
}

const fs::path kSource = VORK_SOURCE_DIR;

TEST(ExampleGolden, EveryOutputFileMatchesItsKeptCopy) {
  CompareWithKeptCopies(kSource / "examples" / "run", kSource / "tests" / "driver" / "golden",
                        {"SEATTLE", "DRYPLAIN", "WETTROPIC"});
}

TEST(ExampleGolden, ObservedStationMatchesItsKeptCopy) {
  CompareWithKeptCopies(kSource / "tests" / "driver" / "observed_run",
                        kSource / "tests" / "driver" / "golden_observed", {"WETCOAST"});
}

}  // namespace
}  // namespace vork::testing_support
