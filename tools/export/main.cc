// vork-export: the program's .DLY daily files as CSV, DSSAT and APSIM
// weather files, or one CF NetCDF file of every station.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "daily_file.h"
#include "driver/options.h"
#include "formats.h"
#include "output_files.h"

namespace {

namespace fs = std::filesystem;
using namespace vork::exporter;

// Compressing threads of the nc format: enough for the compression to keep
// up with the reading, no more than the machine has.
int DefaultThreads() {
  // hardware_concurrency may return 0 when the number is not known; one thread is used then. A
  // machine with 2 processors gets 2, one with 16 gets 4.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min(4u, n));
}

// The arguments after the text fill its %s, %d and %s in that order, and a percent sign meant as
// text must be doubled. --help sends it to standard output, a wrong command line to standard
// error.
void Usage(std::FILE* to) {
  std::fprintf(
      to,
      "usage: vork-export FORMAT INPUT [OUTPUT]\n"
      "       vork-export FORMAT INPUT... [-o OUTPUT] [--codes FILE] [--threads N]\n"
      "\n"
      "Reads the daily weather files (NAME.DLY) that vork writes and writes them as\n"
      "FORMAT. An INPUT is a .DLY file or a directory, whose .DLY files are all read.\n"
      "The station's name, position and run date come from its day-15 header record.\n"
      "\n"
      "Formats:\n"
      "  csv  one file per station, NAME.csv: a header line with units, then one line\n"
      "       per day (ISO date, year, month, day, day of year and the nine values)\n"
      "  wth  one DSSAT weather file per station, INSIYYNN.WTH (wind as km/day,\n"
      "       humidity in %%); INSI is the station's code: its first four letters\n"
      "       or digits where no other station shares them, else its first letter\n"
      "       and the lowest free number (S001, S002, ...), or the code --codes gives.\n"
      "       The codes used are listed in vork-wth-codes.csv beside the files.\n"
      "       A day with TMAX = TMIN = 0 (on which DSSAT stops) gets TMAX 0.01.\n"
      "  met  one APSIM weather file per station, NAME.met (vp in hPa from the\n"
      "       relative humidity)\n"
      "  nc   one CF-1.8 NetCDF-4 file (timeSeries, time the first dimension,\n"
      "       compressed) of every station: NAME.nc for one station, vork-daily.nc\n"
      "       for several%s\n"
      "\n"
      "OUTPUT is the file to write for one station (or for nc), or the directory to\n"
      "write into: for several stations, or when it is a directory; without it files\n"
      "go to the current directory. A last argument that is neither a .DLY file nor\n"
      "a directory is the OUTPUT (name an existing directory with -o).\n"
      "Each file is written under a temporary name beside its target and all are\n"
      "renamed together at the end: a failure leaves every earlier file as it was.\n"
      "An output that is one of the inputs, or that two stations would share, is\n"
      "refused before anything is written.\n"
      "\n"
      "  -o OUTPUT     name the output explicitly\n"
      "  --codes FILE  wth: the stations' codes, lines NAME,CODE (four letters or\n"
      "                digits; a first line name,code is a header)\n"
      "  --threads N   nc: compress in N threads while the days are read (default\n"
      "                %d: the processors, at most 4; 1: in the reading thread);\n"
      "                the values written are the same for every N\n"
      "  --help        show this text\n"
      "\n"
      "Exit status: 0 when every file was written, 1 when an input cannot be read,\n"
      "a format cannot hold it or a file cannot be written (one line on standard\n"
      "error names file and line, and the system's reason), 2 for a wrong command\n"
      "line.\n"
      "The user guide (section 6): docs/user-guide.md of the source, installed as\n"
      "  %s\n",
      NetcdfAvailable() ? "" : "\n       (not available: built without the NetCDF library)",
      DefaultThreads(), vork::GuidePath().c_str());
}

// Returns the exit status 1, so that main can end with "return Fail(...)". Once outputs may exist,
// main uses its local fail instead, which cleans up first.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vork-export: %s\n", Printable(message).c_str());
  return 1;
}

// Letter case does not matter: "a.dly" counts too. The lambda takes unsigned char because toupper
// is not defined for negative values, which a plain char can have.
bool HasDlyExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext == ".DLY";
}

// The file stem of the station's .DLY, the run list's NAME.
std::string Stem(const Station& st) { return fs::path(st.file).stem().string(); }

// An input file and what it is, for the collision checks.
struct Input {
  // The path as it was given or found in a directory, for the messages.
  std::string path;
  // Compared with each output's identity instead of the path, as one file can be reached by
  // several paths.
  FileIdentity id;
};

// The fields of a CSV line, a double-quoted one unquoted ("" a quote), as
// spreadsheets and R's write.csv write them.
std::vector<std::string> CsvFields(const std::string& line) {
  // Starts with one empty field, so the result is never empty and fields[0] can be read for any
  // line.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Tested before the single quote below, which would otherwise end the field at the first of
    // the two. The line "a""b",c gives the fields a"b and c.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"' && (quoted || fields.back().find_first_not_of(" \t") == std::string::npos)) {
      if (!quoted) fields.back().clear();  // blanks before the opening quote
      // Opens or closes the quoted part. A comma inside it falls through to the last branch and
      // becomes part of the field.
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Reads --codes FILE: NAME,CODE lines (a header line name,code skipped).
bool ReadCodes(const std::string& path, std::map<std::string, std::string>* codes,
               std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be opened: " + std::strerror(errno);
    return false;
  }
  // Takes off a CR as well: getline removes only the LF of a line that ends in CR LF.
  auto trim = [](std::string s) {
    const size_t a = s.find_first_not_of(" \t\r");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  std::string line;
  // n counts blank lines too, so the messages give the line number an editor shows.
  for (int n = 1; std::getline(in, line); ++n) {
    if (n == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // a byte-order mark
    if (trim(line).empty()) continue;
    const std::vector<std::string> fields = CsvFields(line);
    const std::string name = trim(fields[0]);
    // A line without a comma gets an empty code, which the check below refuses. Fields after the
    // second are ignored.
    std::string code = fields.size() > 1 ? trim(fields[1]) : "";
    std::string lower = name + "," + code;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Must come before the check of the code: "code" has four letters itself and would be taken as
    // the code of a station called "name". On a later line it is read as just that.
    if (n == 1 && lower == "name,code") continue;
    // Codes are kept in capitals, so "ab12" and "AB12" are the same code.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    const bool ok = code.size() == 4 && std::all_of(code.begin(), code.end(), [](unsigned char c) {
                      return std::isalnum(c) != 0;
                    });
    if (name.empty() || !ok) {
      *error = path + ": line " + std::to_string(n) +
               ": not NAME,CODE with a code of four letters or digits: \"" + line + "\"";
      return false;
    }
    // emplace does not replace an entry that is there. A name given twice is refused, even with
    // the same code both times.
    if (!codes->emplace(name, code).second) {
      *error = path + ": line " + std::to_string(n) + ": a second code for " + name;
      return false;
    }
  }
  // getline stops in the same way at the end and at a read error; bad() tells them apart.
  if (in.bad()) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

// Settles everything that can be refused early before it writes: options, input files, each
// station's first records, then all output paths and their collisions. Only then are files written
// under temporary names, and renamed together as the last step. Returns 2 for a wrong command line
// and 1 for other failures.
int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string output, codes_path;
  bool output_given = false;
  int threads = 0;  // 0: not given
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "-o") {
      // Refuses -o without a value and a second -o.
      if (i + 1 >= argc || output_given) {
        Usage(stderr);
        return 2;
      }
      output = argv[++i];
      output_given = true;
      continue;
    }
    if (arg == "--codes") {
      if (i + 1 >= argc || !codes_path.empty()) {
        Usage(stderr);
        return 2;
      }
      codes_path = argv[++i];
      continue;
    }
    if (arg == "--threads") {
      // Without a value n is the empty string, which the test for a first digit refuses.
      const char* n = i + 1 < argc ? argv[i + 1] : "";
      char* end = nullptr;
      errno = 0;
      const long v = std::strtol(n, &end, 10);
      // strtol would accept leading blanks and a sign, so the first character must be a digit:
      // "+4" is refused. *end catches "4x", errno a number too large for long, and threads != 0 a
      // second --threads.
      if (threads != 0 || *n < '0' || *n > '9' || *end != '\0' || errno != 0 || v < 1 || v > 64) {
        std::fprintf(stderr, "vork-export: --threads needs a number from 1 to 64\n");
        return 2;
      }
      threads = static_cast<int>(v);
      ++i;
      continue;
    }
    // A lone "-" is not an option and goes on as an ordinary argument.
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vork-export: unknown option %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
    // Options may stand anywhere; what remains is the format, the inputs and perhaps the output,
    // in their order.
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
  if (!codes_path.empty() && format != "wth") {
    std::fprintf(stderr, "vork-export: --codes is for the wth format\n");
    return 2;
  }
  if (threads != 0 && format != "nc") {
    std::fprintf(stderr, "vork-export: --threads is for the nc format\n");
    return 2;
  }
  if (format == "nc" && !NetcdfAvailable()) {
    return Fail("the nc format is not available: vork-export was built without the NetCDF "
                "library (Debian: libnetcdf-dev)");
  }
  std::vector<std::string> inputs(args.begin() + 1, args.end());
  // Needs two arguments after the format, so that a single one is always an input: in "csv A.DLY
  // out.csv" the last becomes the output, in "csv out.csv" it stays an input.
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
    if (fs::is_directory(in, ec)) {
      std::vector<std::string> found;
      for (const auto& entry : fs::directory_iterator(in, ec)) {
        // Only files directly in the directory count; its subdirectories are not searched.
        if (entry.is_regular_file() && HasDlyExtension(entry.path().string())) {
          found.push_back(entry.path().string());
        }
      }
      if (ec) return Fail(in + ": cannot be listed: " + ec.message());
      if (found.empty()) return Fail(in + ": no .DLY files in this directory");
      // A directory is listed in no particular order. Sorting makes the order of the stations, and
      // with it that of the output, the same at each run.
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else {
      // A file named by itself is taken whatever its extension; DailyReader decides whether it can
      // be read.
      files.push_back(in);
    }
  }

  std::vector<Input> input_files;
  for (const std::string& f : files) {
    Input in{f, {}};
    // An identity that carries a name is treated here like a path that could not be identified:
    // the input is reported as not existing.
    if (!IdentifyPath(f, &in.id) || !in.id.name.empty()) {
      return Fail(f + ": cannot be opened: " + std::strerror(ENOENT));
    }
    input_files.push_back(in);
  }
  std::map<std::string, std::string> given_codes;
  if (!codes_path.empty()) {
    std::string error;
    if (!ReadCodes(codes_path, &given_codes, &error)) return Fail(error);
    // The codes file joins the inputs only for the collision check below, so that no output can
    // replace it. It is not in files and is not read as a station.
    Input in{codes_path, {}};
    IdentifyPath(codes_path, &in.id);
    input_files.push_back(in);
  }

  // What each station is, from its first records: names, codes and paths
  // are settled before any day is read.
  std::vector<Station> stations;
  // Each reader closes its file at the end of its turn, so many stations do not hold many files
  // open. The csv, wth and met writers are later given the path alone.
  for (const std::string& f : files) {
    DailyReader reader;
    std::string error;
    if (!reader.Open(f, &error)) return Fail(error);
    stations.push_back(reader.station());
  }

  // Joined with single blanks and without quotes: an argument that holds a blank can't be told
  // from two. Only WriteNetcdf receives it.
  std::string command_line = "vork-export";
  for (int i = 1; i < argc; ++i) command_line += std::string(" ") + argv[i];

  std::error_code dir_ec;
  const bool output_is_directory = output_given && fs::is_directory(output, dir_ec);
  // path, what is written there (a station's file, or a note)
  std::vector<std::pair<std::string, std::string>> targets;
  std::vector<std::string> codes;
  fs::path dir;
  bool make_directory = false;
  if (format == "nc") {
    // Station names identify the series, so they must differ.
    std::set<std::string> names;
    // Compares the names from the header records where there are any, so two files with different
    // file names can still clash.
    for (const Station& st : stations) {
      if (!names.insert(st.name).second) {
        return Fail(st.file + ": a second station named " + st.name +
                    "; the stations of one NetCDF file need distinct names");
      }
    }
    const std::string default_name =
        stations.size() == 1 ? Stem(stations[0]) + ".nc" : "vork-daily.nc";
    // Without an output the file goes to the current directory, with a directory it goes inside
    // under the default name, and any other output is the path itself.
    targets.emplace_back(!output_given         ? default_name
                         : output_is_directory ? (fs::path(output) / default_name).string()
                                               : output,
                         "the NetCDF file");
  } else {
    const bool into_directory = stations.size() > 1 || output_is_directory;
    // dir stays empty when the files go to the current directory, and also when one station's
    // output is a file name; then the path comes from output below.
    dir = into_directory && output_given ? fs::path(output) : fs::path();
    // Only noted here. The directory is made after the collision checks, so that a refusal leaves
    // nothing behind.
    make_directory = into_directory && output_given && !output_is_directory;
    if (format == "wth") {
      std::vector<std::string> given(stations.size());
      for (size_t i = 0; i < stations.size(); ++i) {
        // Looked up by the station's name, not its file name. A name in the codes file that no
        // station has is passed over.
        const auto at = given_codes.find(stations[i].name);
        if (at != given_codes.end()) given[i] = at->second;
      }
      std::string error;
      if (!AssignCodes(stations, given, &codes, &error)) return Fail(error);
    }
    // Target i belongs to station i, and the writing loop relies on that order.
    for (size_t i = 0; i < stations.size(); ++i) {
      const Station& st = stations[i];
      const std::string name = format == "csv"   ? Stem(st) + ".csv"
                               : format == "wth" ? WthFileName(codes[i], st)
                                                 : Stem(st) + ".met";
      targets.emplace_back(!into_directory && output_given ? output : (dir / name).string(), st.file);
    }
    // The table of codes comes after all stations, which is why it is written to targets.back() at
    // the end. As a target it goes through the same collision checks.
    if (format == "wth") {
      // For one station the table goes beside the output file. An output without a directory part
      // has an empty parent path, which means the current directory.
      const fs::path beside =
          into_directory ? dir : (output_given ? fs::path(output).parent_path() : fs::path());
      targets.emplace_back((beside / "vork-wth-codes.csv").string(), "the table of station codes");
    }
  }

  // No output may be an input or be written twice.
  {
    // Filled in step with targets: seen[j] is the identity of targets[j], so the message can name
    // both.
    std::vector<FileIdentity> seen;
    for (size_t i = 0; i < targets.size(); ++i) {
      const std::string& path = targets[i].first;
      std::error_code ec;
      if (fs::is_directory(path, ec)) {
        return Fail(path + ": is a directory (the output for " + targets[i].second +
                    "); nothing was written");
      }
      FileIdentity id;
      // A path that cannot be identified is compared by its absolute form with "." and ".."
      // resolved: "x/../a.csv" and "a.csv" are then the same output.
      if (!IdentifyPath(path, &id)) id = {0, 0, fs::absolute(path).lexically_normal().string()};
      for (const Input& in : input_files) {
        if (id == in.id) {
          return Fail(path + ": is the input " + in.path +
                      " (the same file); nothing was written");
        }
      }
      for (size_t j = 0; j < seen.size(); ++j) {
        if (seen[j] == id) {
          return Fail(path + ": two stations would be written to this file (" + targets[j].second +
                      " and " + targets[i].second + "); nothing was written");
        }
      }
      seen.push_back(id);
    }
  }

  OutputSet set;
  bool made_directory = false;
  // For every failure from here on. The set is discarded first, because fs::remove deletes a
  // directory only when it is empty. made_directory is true only if this run created the
  // directory, so one that was there before is left alone.
  auto fail = [&](const std::string& message) {
    set.DiscardAll();
    if (made_directory) {
      std::error_code ec;
      fs::remove(dir, ec);
    }
    return Fail(message);
  };
  if (make_directory) {
    std::error_code ec;
    // Returns false without an error when the directory exists already, so the result tells
    // whether this run made it.
    made_directory = fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
      return fail(output + ": cannot be made a directory for several stations' files" +
                  (ec ? ": " + ec.message() : ""));
    }
  }
  std::string error;
  if (format == "nc") {
    const std::string& path = targets[0].first;
    // WriteNetcdf writes to the temporary name; path serves its messages only.
    const std::string temp = set.Add(path);
    if (!WriteNetcdf(stations, temp, path, command_line, threads == 0 ? DefaultThreads() : threads,
                     &error)) {
      // The returned status is not used, as _exit below sets it. The cleaning up must happen
      // before that call.
      fail(error);
      // The HDF5 library can crash at exit after a file it failed to write
      // (a full disk): nothing is left to finish.
      std::fflush(stderr);
      // Ends the process without running exit handlers or the destructors of main's objects, and
      // without flushing stdio: hence the fflush before it.
      _exit(1);
    }
  } else {
    std::string table = "name,code,file\n";
    for (size_t i = 0; i < stations.size(); ++i) {
      // A new object for each station, closed before the next one starts, so only one output is
      // open at a time.
      OutputFile out;
      const std::string& path = targets[i].first;
      if (!out.Create(path, &set, &error)) return fail(error);
      bool ok;
      if (format == "csv") {
        ok = WriteCsv(stations[i].file, &out, &error);
      } else if (format == "wth") {
        ok = WriteWth(stations[i].file, codes[i], &out, &error);
        table += stations[i].name + "," + codes[i] + "," + fs::path(path).filename().string() + "\n";
      } else {
        ok = WriteMet(stations[i].file, &out, &error);
      }
      // Close can fail as well, so a file counts as written only after it has returned true. One
      // failing station ends the whole run, and files finished earlier are discarded with it.
      if (!ok || !out.Close(&error)) return fail(error);
    }
    if (format == "wth") {
      OutputFile out;
      if (!out.Create(targets.back().first, &set, &error)) return fail(error);
      // The table was gathered line by line in the loop above and is handed over whole.
      out.buffer() = table;
      if (!out.Close(&error)) return fail(error);
    }
  }
  // Reached only when every file has been written and closed; until here no target has been given
  // its final name.
  if (!set.CommitAll(&error)) return fail(error);
  return 0;
}
