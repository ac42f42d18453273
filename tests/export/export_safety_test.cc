// vork-export never writes over one of its inputs, never writes one file
// twice, and a failure in the middle leaves every earlier file as it was and
// no temporary file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export_runner.h"

namespace vork::testing_support {
namespace {

namespace fs = std::filesystem;

// The refusals before anything is written: an output that is an input by
// any spelling or link, two outputs alike, a directory in an output's place.
TEST(VorkExportSafety, CollisionsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* setup;  // shell commands run first
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"", "csv SEATTLE.DLY -o SEATTLE.DLY", "SEATTLE.DLY: is the input SEATTLE.DLY (the same file)"},
      {"", "nc SEATTLE.DLY -o ./SEATTLE.DLY", "./SEATTLE.DLY: is the input SEATTLE.DLY (the same file)"},
      {"ln SEATTLE.DLY hard.csv", "csv SEATTLE.DLY hard.csv", "hard.csv: is the input SEATTLE.DLY"},
      {"ln -s SEATTLE.DLY sym.met", "met SEATTLE.DLY sym.met", "sym.met: is the input SEATTLE.DLY"},
      {"mkdir again && cp SEATTLE.DLY again/", "csv SEATTLE.DLY again/SEATTLE.DLY -o out",
       "out/SEATTLE.csv: two stations would be written to this file (SEATTLE.DLY and "
       "again/SEATTLE.DLY)"},
      {"echo name,code > vork-wth-codes.csv", "wth SEATTLE.DLY --codes vork-wth-codes.csv",
       "vork-wth-codes.csv: is the input vork-wth-codes.csv"},
      {"mkdir SEATTLE.csv", "csv SEATTLE.DLY", "SEATTLE.csv: is a directory"},
  };
  for (const Case& c : cases) {
    ExportDir dir;
    dir.CopyExample("SEATTLE.DLY");
    ASSERT_EQ(0, dir.Run(std::string("true ") + (*c.setup ? "&& " : "") + c.setup));
    const std::vector<std::string> before = dir.Names();
    const std::string input = dir.Text("SEATTLE.DLY");
    std::string err;
    EXPECT_EQ(1, dir.Export(c.args, &err)) << c.args;
    const std::string want = "vork-export: " + std::string(c.message);
    EXPECT_EQ(want, err.substr(0, want.size())) << c.args << "\n" << err;
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_EQ(input, dir.Text("SEATTLE.DLY")) << c.args;
    EXPECT_EQ(before, dir.Names()) << c.args;
  }
}

// A full disk in the middle (a file-size limit the second station's file
// passes, ulimit -f in 512-byte blocks for sh): both earlier outputs stay,
// no temporary file is left, the message gives the system's reason.
TEST(VorkExportSafety, AFailureInTheMiddleLeavesEveryEarlierFile) {
  const std::string full = ReadFile(ExampleRunDir() + "/SEATTLE.DLY");
  const std::string other = ReadFile(ExampleRunDir() + "/DRYPLAIN.DLY");
  for (const std::string format : {"csv", "wth", "met", "nc"}) {
    ExportDir dir;
    fs::create_directory(dir.File("in"));
    // A: the first 400 days (of another station for one NetCDF file, of
    // one with every 29 February for the crop models); B: all 3652.
    const bool crop = format == "wth" || format == "met";
    dir.PutText("in/A.DLY", (crop ? full : other).substr(0, 71 * 399 + 168));
    dir.PutText("in/B.DLY", full);
    fs::create_directory(dir.File("out"));
    std::string err;
    ASSERT_EQ(0, dir.Export(format + " in -o out", &err)) << err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.File("out"))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) dir.PutText("out/" + n, "earlier " + n + "\n");
    // 60 kB: more than A's files, less than B's.
    EXPECT_EQ(1, dir.Run("ulimit -f 120 && '" + ExportPath() + "' " + format + " in -o out", &err))
        << format;
    EXPECT_NE(std::string::npos, err.find("File too large")) << format << ": " << err;
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(dir.File("out"))) after.push_back(e.path().filename());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(names, after) << format << ": a temporary file left";
    for (const std::string& n : names) EXPECT_EQ("earlier " + n + "\n", dir.Text("out/" + n)) << format;
  }
}

// A message quotes what it could not read byte for byte: a NUL and other
// bytes that are not printable as \xNN, the rest of the line kept.
TEST(VorkExportSafety, MessagesShowUnprintableBytes) {
  ExportDir dir;
  std::string dly = ReadFile(ExampleRunDir() + "/SEATTLE.DLY");
  dly[71 * 2 + 24] = '\0';
  dly[71 * 2 + 25] = '\x7f';
  dir.PutText("SEATTLE.DLY", dly);
  std::string err;
  EXPECT_EQ(1, dir.Export("csv SEATTLE.DLY", &err));
  EXPECT_NE(std::string::npos, err.find("SEATTLE.DLY: line 3, columns 22-27: \"  3\\x00\\x7F1\" is not a number"))
      << err;
  EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
}

}  // namespace
}  // namespace vork::testing_support
