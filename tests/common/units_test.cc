/*
 * Exercises the numbered-unit file layer from open to close: reads by layout and in free form,
 * buffered output, rewinding, reopening and console output. The tests prepare input through the
 * scratch directory, connect it to a unit by number, and then compare the values read or the bytes
 * left on disk. Error cases run in a lambda so that the exact text of the thrown RunError can be
 * compared. Units are shared by number rather than passed as objects, so a test's steps depend on
 * their order.
 */
#include "common/units.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "common/errors.h"
#include "support/scratch_dir.h"

namespace vork {
namespace {

// Each test runs in a fresh temporary directory and closes every unit after.
class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test goes on to create files in
    // some other directory.
    ASSERT_TRUE(dir_.ok());
    // Files are opened by plain names.
    ASSERT_TRUE(std::filesystem::equivalent(dir_.path(), std::filesystem::current_path()));
  }
  // True for anything stat can reach, including directories and devices such as /dev/full.
  static bool Exists(const char* name) {
    struct stat st;
    return stat(name, &st) == 0;
  }
  // The message of the RunError that f throws, or "" if none.
  template <class F>
  static std::string Message(F f) {
    // Only RunError is turned into text; an exception of another type leaves the helper and fails
    // the test.
    try {
      f();
    } catch (const RunError& e) {
      return e.what();
    }
    return "";
  }

  testing_support::EnteredScratchDir dir_;
};

TEST_F(UnitsTest, MissingInputIsNotCreated) {
  EXPECT_EQ("file not found, unit 11, file SITE1.DAT", Message([] { OpenInput(11, "  SITE1.DAT   "); }));
  EXPECT_FALSE(Exists("SITE1.DAT"));
  // A directory exists under its name, yet it must be refused as input, with the system's reason
  // added.
  ASSERT_EQ(0, mkdir("ADIR", 0755));
  EXPECT_EQ("file not found, unit 12, file ADIR (Is a directory)",
            Message([] { OpenInput(12, "ADIR"); }));
  // A failed open leaves no file name attached to the unit.
  EXPECT_EQ("", UnitFileName(11));
}

TEST_F(UnitsTest, RecordsSplitAtLineFeeds) {
  // The explicit length 3 keeps the NUL byte, at which a plain literal would end. A CR is dropped
  // only directly before a line feed, so "c\rd" stays one record.
  dir_.PutText("IN.DAT", std::string("a\r\nb\n\nc\rd\n") + std::string("x\0y", 3));
  OpenInput(13, " IN.DAT ");
  EXPECT_EQ("IN.DAT", UnitFileName(13));
  static const Layout line("(A5)");
  const char* want[] = {"a    ", "b    ", "     ", "c\rd  "};
  for (const char* w : want) {
    Text<5> t;
    Read(13, line, {t});
    EXPECT_EQ(w, t.view());
  }
  Text<5> t;
  Read(13, line, {t});  // the last record has no line feed
  EXPECT_EQ(std::string("x\0y  ", 5), t.view());
  EXPECT_FALSE(TryRead(13, line, {t}));
  EXPECT_EQ("end-of-file during read, unit 13, file IN.DAT (line 6)", Message([&] { Read(13, line, {t}); }));
}

TEST_F(UnitsTest, ReadErrorsNameUnitFileAndField) {
  dir_.PutText("STN.WP1", "  12.0\r\n12.3x4\r\n  34.0\r\n");
  OpenInput(18, "STN.WP1");
  static const Layout f61("(F6.1)");
  float x = 0;
  Read(18, f61, {x});
  EXPECT_EQ(12.0f, x);
  EXPECT_EQ("input conversion error, unit 18, file STN.WP1 (line 2, columns 1-6: \"12.3x4\")",
            Message([&] { Read(18, f61, {x}); }));
  ASSERT_TRUE(TryRead(18, f61, {x}));  // past the failed record
  EXPECT_EQ(34.0f, x);
  RewindUnit(18);
  EXPECT_TRUE(TryRead(18, f61, {x}));
  EXPECT_FALSE(TryRead(18, f61, {x}));
  OpenInput(18, "STN.WP1");  // reopening starts again too
  ASSERT_TRUE(TryRead(18, f61, {x}));
  EXPECT_EQ(12.0f, x);
}

TEST_F(UnitsTest, FreeFormRead) {
  dir_.PutText("RUN.DAT", "'STN01' 1 2 3\n'STN02' x\n");
  OpenInput(14, "RUN.DAT");
  Text<20> name;
  int32_t a = 0, b = 0, c = 0;
  ReadFreeForm(14, {name, a, b, c});
  EXPECT_EQ("STN01", name.Trimmed());
  EXPECT_EQ(3, c);
  // The quoted name fills columns 1-7 and a blank column 8, which puts the x in column 9.
  EXPECT_EQ("input conversion error, unit 14, file RUN.DAT (line 2, columns 9-9: \"x\")",
            Message([&] { ReadFreeForm(14, {name, a, b, c}); }));
  EXPECT_EQ("end-of-file during read, unit 14, file RUN.DAT (line 3)",
            Message([&] { ReadFreeForm(14, {name, a}); }));
}

TEST_F(UnitsTest, OutputIsWrittenWhenClosed) {
  OpenOutput(31, " STN.OUT ");
  EXPECT_EQ("STN.OUT", UnitFileName(31));
  static const Layout row("(2X,3I4,1X,9F6.2)");
  static const Layout text("(A)");
  Write(31, text, {"first"});
  std::string want = "first\r\n";
  // Enough records to pass the chunk size several times.
  for (int32_t d = 1; d <= 5000; ++d) {
    float v[9] = {0.5f, static_cast<float>(d) * 0.01f, -1, 2, 3, 4, 5, 6, 7};
    Write(31, row, {2000, 1, d % 1000, Out(v, 9)});
    std::string r;
    // The same layout writes the expected record to a string, so the comparison tests what the
    // unit does with the records, not the number formatting. Each record has 2+12+1+54 = 69
    // characters plus CR LF, about 355,000 bytes in all.
    row.Write({2000, 1, d % 1000, Out(v, 9)}, &r);
    want += r;
  }
  CloseUnit(31);
  EXPECT_EQ("", UnitFileName(31));
  EXPECT_EQ(want, dir_.Text("STN.OUT"));

  // The new text is much shorter than the old, so any old bytes left behind would show in the
  // comparison.
  OpenOutput(31, "STN.OUT");  // overwritten from its start
  Write(31, text, {"again"});
  CloseAllUnits();
  EXPECT_EQ("again\r\n", dir_.Text("STN.OUT"));
}

TEST_F(UnitsTest, OutputErrors) {
  EXPECT_EQ("open failure, unit 31, file NODIR/STN.OUT (No such file or directory)",
            Message([] { OpenOutput(31, "NODIR/STN.OUT"); }));
  OpenOutput(32, "STN.DLY");
  EXPECT_EQ("output conversion error, unit 32, file STN.DLY",
            Message([] { Write(32, Layout("(I4)"), {1.5f}); }));
  EXPECT_NE("", Message([] { Write(40, Layout("(I4)"), {1}); }));  // not connected
  EXPECT_NE("", Message([] { Write(99, Layout("(I4)"), {1}); }));
  EXPECT_NE("", Message([] { Write(0, Layout("(I4)"), {1}); }));
  EXPECT_NE("", Message([] { Write(100, Layout("(I4)"), {1}); }));
  int32_t i = 0;
  EXPECT_NE("", Message([&] { Read(32, Layout("(I4)"), {i}); }));  // output only
  EXPECT_NE("", Message([&] { Read(41, Layout("(I4)"), {i}); }));
  // Either a false return or a RunError satisfies this check; only a true return fails it.
  EXPECT_FALSE([&] {
    try {
      return TryRead(41, Layout("(I4)"), {i});
    } catch (const RunError&) {
      return false;
    }
  }());
}

TEST_F(UnitsTest, FailedWriteIsReportedAtClose) {
  // This Linux device accepts an open but fails writes with "No space left on device".
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  OpenOutput(33, "/dev/full");
  OpenOutput(31, "STN.OUT");
  Write(33, Layout("(A)"), {"lost"});
  Write(31, Layout("(A)"), {"kept"});
  // Every unit is closed before the first error is thrown.
  EXPECT_EQ("write error, unit 33, file /dev/full (No space left on device)",
            Message([] { CloseAllUnits(); }));
  EXPECT_EQ("", UnitFileName(31));
  EXPECT_EQ("kept\r\n", dir_.Text("STN.OUT"));

  // The unit can be connected again after its failed close.
  OpenOutput(33, "/dev/full");
  Write(33, Layout("(A)"), {"lost"});
  EXPECT_EQ("write error, unit 33, file /dev/full (No space left on device)",
            Message([] { CloseUnit(33); }));
}

TEST_F(UnitsTest, ConsoleLinesEndInLineFeed) {
  testing::internal::CaptureStdout();
  // The slash ends the first record, so one Write gives two lines, and 1X stays as a leading
  // blank.
  Write(kConsoleUnit, Layout(R"L((1X,"STATION ",A,/,"NEXT"))L"), {"STN01"});
  EXPECT_EQ(" STATION STN01\nNEXT\n", testing::internal::GetCapturedStdout());
}

}  // namespace
}  // namespace vork
