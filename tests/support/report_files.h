// Test helper: a fresh station state with the report (.OUT) and diagnostics
// (.ERR) units connected to files in a temporary directory, read back as
// lines once written.
#ifndef VORK_TESTS_SUPPORT_REPORT_FILES_H_
#define VORK_TESTS_SUPPORT_REPORT_FILES_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/columns.h"
#include "support/scratch_dir.h"
#include "common/parm.h"
#include "common/units.h"
#include "generators/random.h"

namespace vork::testing_support {

class ReportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    SetStationDefaults();
    AINIX();
    OpenOutput(KW(1), dir_.File("T.OUT"));
    OpenOutput(KW(3), dir_.File("T.ERR"));
  }
  void TearDown() override {
    CloseUnit(KW(1));
    CloseUnit(KW(3));
  }
  // Everything written to the unit so far, one string per record without
  // its CR LF. Call once per unit: the unit is then connected to a scratch
  // file, so later writes and TearDown's close stay harmless.
  std::vector<std::string> Lines(int32_t unit) {
    CloseUnit(unit);
    const std::string all = dir_.Text(unit == KW(1) ? "T.OUT" : "T.ERR");
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "record without CR LF: '" << all.substr(start) << "'";
        break;
      }
      lines.push_back(all.substr(start, end - start));
      start = end + 2;
    }
    // Keep the unit connected so TearDown and later writes stay valid.
    OpenOutput(unit, dir_.File("T.SCRATCH"));
    return lines;
  }
  std::vector<std::string> Out() { return Lines(KW(1)); }
  std::vector<std::string> Err() { return Lines(KW(3)); }

  ScratchDir dir_;
};

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_REPORT_FILES_H_
