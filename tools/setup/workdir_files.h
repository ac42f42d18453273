// The files of a working directory made from a station table: written
// field by field through the program's record layouts, and read back
// through the program's own readers before vork-setup reports success.
#ifndef VORK_TOOLS_SETUP_WORKDIR_FILES_H_
#define VORK_TOOLS_SETUP_WORKDIR_FILES_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "setup/station_table.h"

namespace vork::setup {

// A station as it goes into the directory: number n in all three lists,
// site file STEM.SIT, statistics STEM.WP1, wind STEM.WND, observed weather
// STEM.OBS.
struct PlacedStation {
  const Station* station;
  int32_t number;
  std::string stem;  // at most 8 characters: the lists hold 12
  int32_t seed_cycle;
};

// File stems from the station names (upper-case letters and digits, at most
// 8), numbered where two would be the same, in table order.
std::vector<std::string> FileStems(const std::vector<Station>& stations);

// The bytes of the run list, the file list, the three lists and every site
// file, by file name.
std::map<std::string, std::string> ControlFiles(const std::vector<PlacedStation>& placed);

// Reads the directory `dir` as the program does: the run list, each
// station's entries of the three lists, its site file (and the start of its
// observed file), its statistics and wind files; and checks that every value
// reads as it was meant. The program's warnings about what it reads go to
// standard error as the program gives them. False, with one line in *err,
// when anything cannot be read or reads otherwise: a file the table gave
// (statistics, wind, observed weather) is named by the table's line and
// column.
bool ReadBack(const std::string& dir, const std::vector<PlacedStation>& placed,
              const std::string& table, std::string* err);

}  // namespace vork::setup

#endif  // VORK_TOOLS_SETUP_WORKDIR_FILES_H_
