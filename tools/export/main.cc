// vork-export: the program's .DLY daily files as CSV, DSSAT and APSIM
// weather files, or one CF NetCDF file of every station.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "daily_file.h"
#include "formats.h"

namespace {

namespace fs = std::filesystem;
using namespace vork::exporter;

// The text is a printf format, hence the doubled percent sign. Its one argument adds a note to the
// nc entry when that format was not built in.
void Usage(std::FILE* to) {
  std::fprintf(
      to,
      "usage: vork-export FORMAT INPUT [OUTPUT]\n"
      "       vork-export FORMAT INPUT... [-o OUTPUT]\n"
      "\n"
      "Reads the daily weather files (NAME.DLY) that vork writes and writes them as\n"
      "FORMAT. An INPUT is a .DLY file or a directory, whose .DLY files are all read.\n"
      "The station's name, position and run date come from its day-15 header record.\n"
      "\n"
      "Formats:\n"
      "  csv  one file per station, NAME.csv: a header line with units, then one line\n"
      "       per day (ISO date, year, month, day, day of year and the nine values)\n"
      "  wth  one DSSAT weather file per station, INSIYYNN.WTH (wind as km/day,\n"
      "       humidity in %%)\n"
      "  met  one APSIM weather file per station, NAME.met\n"
      "  nc   one CF-1.8 NetCDF file (timeSeries) of every station: NAME.nc for one\n"
      "       station, vork-daily.nc for several%s\n"
      "\n"
      "OUTPUT is the file to write for one station (or for nc), or the directory to\n"
      "write into: for several stations, or when it is a directory; without it files\n"
      "go to the current directory. A last argument that is neither a .DLY file nor\n"
      "a directory is the OUTPUT (name an existing directory with -o).\n"
      "Every input is read and checked before anything is written, and each file\n"
      "appears complete under its name or not at all.\n"
      "\n"
      "  -o OUTPUT  name the output explicitly\n"
      "  --help     show this text\n"
      "\n"
      "Exit status: 0 when every file was written, 1 when an input cannot be read or\n"
      "a format cannot hold it (one line on standard error names file and line), 2\n"
      "for a wrong command line.\n",
      NetcdfAvailable() ? "" : "\n       (not available: built without the NetCDF library)");
}

// Returns the exit status for a failed input or output, so that main can end with "return
// Fail(...)". Wrong command lines return 2 instead.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vork-export: %s\n", message.c_str());
  return 1;
}

bool HasDlyExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // The lambda takes an unsigned char because toupper is undefined for negative values, which a
  // plain char can hold. The comparison thus accepts .dly and .Dly too.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext == ".DLY";
}

// The file stem of the station's .DLY, the run list's NAME.
std::string Stem(const Station& st) { return fs::path(st.file).stem().string(); }

// Writes `bytes` to a temporary file beside `path` and renames it into
// place, so that `path` is either the old file or the complete new one.
std::string TempName(const std::string& path) {
  // Staying in the same directory keeps the rename within one file system, and the process number
  // keeps two simultaneous runs from sharing a temporary file. The nc branch of main uses the same
  // name for the file the library writes.
  return path + ".tmp-vork-export-" + std::to_string(getpid());
}

bool CommitFile(const std::string& tmp, const std::string& path, std::string* error) {
  std::error_code ec;
  // The rename replaces an existing file of that name in one step. If it fails, the temporary file
  // is removed and the old file stays.
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    *error = path + ": cannot be written: " + ec.message();
    return false;
  }
  return true;
}

bool WriteWhole(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string tmp = TempName(path);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Buffered bytes may reach the disk only at the close, so the stream is tested after it. The
    // one test covers a failed open, write or close.
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      *error = path + ": cannot be written";
      return false;
    }
  }
  return CommitFile(tmp, path, error);
}

}  // namespace

// Works in stages that each finish before the next: arguments, list of files, reading every
// station, forming every output, checking the output paths, writing. An error in an early stage
// therefore leaves the disk untouched. The nc format branches off after the reading, since it puts
// all stations in one file.
int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string output;
  bool output_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "-o") {
      // A second -o is refused, as is one with nothing after it. The argument after -o is taken as
      // it stands, even if it begins with a dash.
      if (i + 1 >= argc || output_given) {
        Usage(stderr);
        return 2;
      }
      output = argv[++i];
      output_given = true;
      continue;
    }
    // A lone "-" is not an option and is kept as an ordinary argument.
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vork-export: unknown option %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
    args.push_back(arg);
  }
  if (args.size() < 2) {
    Usage(stderr);
    return 2;
  }
  const std::string format = args[0];
  if (format != "csv" && format != "wth" && format != "met" && format != "nc") {
    std::fprintf(stderr, "vork-export: unknown format %s (csv, wth, met or nc)\n", format.c_str());
    return 2;
  }
  // Tested before any input is opened, so a missing library is reported at once.
  if (format == "nc" && !NetcdfAvailable()) {
    return Fail("the nc format is not available: vork-export was built without the NetCDF "
                "library (Debian: libnetcdf-dev)");
  }
  std::vector<std::string> inputs(args.begin() + 1, args.end());
  // At least two names are needed, so that one input remains after the last is taken away. "csv
  // A.DLY week.csv" writes week.csv, but with an existing directory as last name that directory is
  // read as input.
  if (!output_given && inputs.size() >= 2 && !HasDlyExtension(inputs.back()) &&
      !fs::is_directory(inputs.back())) {
    output = inputs.back();
    output_given = true;
    inputs.pop_back();
  }

  // Every daily file named, directories expanded in name order.
  std::vector<std::string> files;
  for (const std::string& in : inputs) {
    std::error_code ec;
    // A name that does not exist is not a directory either; it goes into the list as a file, and
    // ReadDailyFile reports that it cannot be opened.
    if (fs::is_directory(in, ec)) {
      std::vector<std::string> found;
      for (const auto& entry : fs::directory_iterator(in, ec)) {
        if (entry.is_regular_file() && HasDlyExtension(entry.path().string())) {
          found.push_back(entry.path().string());
        }
      }
      // When the directory cannot be opened the loop runs zero times, so this test must come
      // before the one for an empty list.
      if (ec) return Fail(in + ": cannot be listed: " + ec.message());
      if (found.empty()) return Fail(in + ": no .DLY files in this directory");
      // Directory order is unspecified; sorting makes the order of the stations the same on every
      // run. The order of the inputs on the command line is kept.
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else {
      files.push_back(in);
    }
  }

  // One station per file at the same index, which the messages further down rely on.
  std::vector<Station> stations(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    std::string error;
    if (!ReadDailyFile(files[i], &stations[i], &error)) return Fail(error);
  }

  // Used only by the nc format. Arguments are joined by blanks without quoting.
  std::string command_line = "vork-export";
  for (int i = 1; i < argc; ++i) command_line += std::string(" ") + argv[i];

  std::error_code dir_ec;
  const bool output_is_directory = output_given && fs::is_directory(output, dir_ec);
  if (format == "nc") {
    // Station names identify the series, so they must differ.
    std::set<std::string> names;
    for (const Station& st : stations) {
      if (!names.insert(st.name).second) {
        return Fail(st.file + ": a second station named " + st.name +
                    "; the stations of one NetCDF file need distinct names");
      }
    }
    const std::string default_name =
        stations.size() == 1 ? Stem(stations[0]) + ".nc" : "vork-daily.nc";
    // With several stations, "-o out" gives out/vork-daily.nc when out is an existing directory;
    // otherwise out is itself the file.
    const std::string path = !output_given       ? default_name
                             : output_is_directory ? (fs::path(output) / default_name).string()
                                                   : output;
    for (const std::string& f : files) {
      std::error_code ec;
      // The comparison is by file, not by spelling, so another path or a link to an input is found
      // too. The rename would otherwise replace the input. It is asked only when the output
      // exists, since a new file cannot be an input.
      if (fs::exists(path) && fs::equivalent(f, path, ec)) return Fail(path + ": is an input");
    }
    const std::string tmp = TempName(path);
    std::string error;
    if (!WriteNetcdf(stations, tmp, command_line, &error)) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return Fail(error);
    }
    if (!CommitFile(tmp, path, &error)) return Fail(error);
    return 0;
  }

  // One file per station: everything formed first, then written.
  std::vector<std::pair<std::string, std::string>> outputs;  // path, text
  // Several stations always go into a directory, even one that does not exist yet: "-o out" with
  // two stations makes out. With one station and no such directory, out is the file. Without -o
  // the directory stays empty and names are relative to the current one.
  const bool into_directory = stations.size() > 1 || output_is_directory;
  const fs::path dir = into_directory && output_given ? fs::path(output) : fs::path();
  for (const Station& st : stations) {
    std::string text, error, name;
    if (format == "csv") {
      text = CsvText(st);
      name = Stem(st) + ".csv";
    } else if (format == "wth") {
      // A station the format cannot hold ends the run here, before the first file is written.
      if (!WthText(st, &text, &error)) return Fail(error);
      name = WthFileName(st);
    } else {
      if (!MetText(st, &text, &error)) return Fail(error);
      name = Stem(st) + ".met";
    }
    const std::string path =
        !into_directory && output_given ? output : (dir / name).string();
    outputs.emplace_back(path, std::move(text));
  }
  std::set<std::string> seen;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const std::string& path = outputs[i].first;
    // weakly_canonical also resolves paths that do not exist yet, so different spellings of one
    // target compare equal. a/SITE1.DLY and b/SITE1.DLY both give SITE1.csv and are refused, where
    // the second would have replaced the first.
    if (!seen.insert(fs::weakly_canonical(path).string()).second) {
      return Fail(path + ": two stations would be written to this file (" + stations[i].file + ")");
    }
    for (const std::string& f : files) {
      std::error_code ec;
      if (fs::exists(path) && fs::equivalent(f, path, ec)) return Fail(path + ": is an input");
    }
  }
  if (into_directory && output_given) {
    std::error_code ec;
    // Done after the path checks, so that a refused run leaves no new directory behind. An
    // existing directory is no error.
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
      return Fail(output + ": cannot be made a directory for several stations' files");
    }
  }
  // Files are replaced one by one; if one fails, those before it stay written and the rest are not
  // attempted.
  for (const auto& [path, text] : outputs) {
    std::string error;
    if (!WriteWhole(path, text, &error)) return Fail(error);
  }
  return 0;
}
