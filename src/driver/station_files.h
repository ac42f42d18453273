// A station's three output files reach their names only when the station
// is complete: until then they are written as NAME.OUT.partial,
// NAME.DLY.partial and NAME.ERR.partial, which a failure leaves behind for
// reading, while an earlier complete NAME.OUT, .DLY and .ERR stay as they
// were.
#ifndef VORK_DRIVER_STATION_FILES_H_
#define VORK_DRIVER_STATION_FILES_H_

#include <array>
#include <string>
#include <string_view>

namespace vork {

// NAME.OUT, NAME.DLY and NAME.ERR (the files of KW(1), KW(2) and KW(3))
// for the station `name`, blanks at either end ignored.
std::array<std::string, 3> StationFileNames(std::string_view name);

// Opens KW(1), KW(2) and KW(3) for the station `name` (blanks at either end
// ignored). A name that exists as something else than a regular file (a
// link to /dev/null, a named pipe) is written directly, as the user set it
// up. Throws RunError "open failure, ..." as OpenOutput does.
void OpenStationFiles(std::string_view name);

// Closes the three units and renames their files into place. Throws
// RunError "write error, ..." when a file could not be written (no file is
// renamed then), "rename failure, unit N, file NAME.OUT (...)" when a
// partial file cannot take its name.
void CompleteStationFiles();

#ifdef VORK_DRAW_HOOK
// In vork-multisite's copy of the library a group's stations are one set:
// CompleteStationFiles closes a station's files and leaves them partial,
// and this renames every station's into place once the last one is
// complete (SIGINT, SIGTERM, SIGHUP and SIGQUIT held meanwhile). A failure
// before it leaves the whole group partial and the earlier complete files
// untouched. Throws the "rename failure" of CompleteStationFiles.
void RenameGroupStationFiles();
#endif

}  // namespace vork

#endif  // VORK_DRIVER_STATION_FILES_H_
