// vork-setup and vork run as a user runs them, in a scratch directory, and
// the daily files they give read as numbers.
#ifndef VORK_TESTS_SETUP_SETUP_RUNNER_H_
#define VORK_TESTS_SETUP_SETUP_RUNNER_H_

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace vork::testing_support {

inline std::string BuiltTool(const char* name) {
  return (std::filesystem::path(VORK_BINARY).parent_path() / name).string();
}

class SetupDir : public ScratchDir {
 public:
  // Runs `command` here; its status, standard output and error.
  int Run(const std::string& command, std::string* out = nullptr,
          std::string* err = nullptr) const {
    const int status = RunShell("cd '" + path() + "' && " + command + " >stdout.txt 2>stderr.txt");
    if (out != nullptr) *out = Text("stdout.txt");
    if (err != nullptr) *err = Text("stderr.txt");
    return status;
  }
  int Setup(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) const {
    std::string command = "'";
    command.append(BuiltTool("vork-setup")).append("' ").append(args);
    return Run(command, out, err);
  }
  // vork in the working directory `dir` (below this one).
  int Vork(const std::string& dir, std::string* err = nullptr) const {
    std::string command = "cd '";
    command.append(dir).append("' && '").append(VORK_BINARY).append("'");
    return Run(command, nullptr, err);
  }
};

// Records made from the bundled Seattle one (date, precipitation, temp_max,
// temp_min, wind, weather). Without wind speeds, with a radiation column:
// a season's curve, darker on wet days, whose calibration depends on the
// latitude.
inline std::string RecordWithoutWind(const std::string& seattle) {
  std::string out = "date,precipitation,temp_max,temp_min,radiation\n";
  const std::vector<std::string> lines = ReadLines(seattle);
  for (size_t i = 1; i < lines.size(); ++i) {
    char date[11] = {0};
    double rain = 0, tmax = 0, tmin = 0;
    int month = 0, day = 0;
    if (std::sscanf(lines[i].c_str(), "%10[^,],%lf,%lf,%lf", date, &rain, &tmax, &tmin) != 4 ||
        std::sscanf(date + 5, "%d-%d", &month, &day) != 2) {
      continue;
    }
    const double doy = (month - 1) * 30.5 + day;
    double rad = 4 + 22 * (1 - std::cos(2 * 3.14159 * (doy - 10) / 365)) / 2;
    if (rain >= 1) rad *= 0.35;
    char row[96];
    std::snprintf(row, sizeof row, "%s,%.1f,%.1f,%.1f,%.2f\n", date, rain, tmax, tmin, rad);
    out += row;
  }
  return out;
}

// The same days as a national service exports them: a station column and
// no units in the header.
inline std::string ServiceExport(const std::string& seattle) {
  std::string out = "STATION,DATE,PRCP,TMAX,TMIN,AWND\n";
  const std::vector<std::string> lines = ReadLines(seattle);
  for (size_t i = 1; i < lines.size(); ++i) {
    out += "USW00024233," + lines[i].substr(0, lines[i].rfind(',')) + "\n";
  }
  return out;
}

// One column of a daily file (columns 16-21 radiation, 22-27 Tmax, 28-33
// Tmin, 34-39 rain, 40-45 humidity, 46-51 wind), the day-15 header record
// read at its own columns (one to the left).
inline std::vector<double> DailyColumn(const std::string& path, int first_column) {
  std::vector<double> v;
  for (const std::string& line : ReadLines(path)) {
    const int shift = line.size() > 80 ? 1 : 0;
    v.push_back(std::atof(line.substr(first_column - 1 - shift, 6).c_str()));
  }
  return v;
}

// Daily anomalies: each day less the mean of its calendar day over the
// run (the daily file's month and day, columns 7-14).
inline std::vector<double> Anomalies(const std::string& path, int first_column) {
  const std::vector<double> x = DailyColumn(path, first_column);
  std::vector<size_t> keys;
  for (const std::string& line : ReadLines(path)) {
    keys.push_back(static_cast<size_t>(std::atoi(line.substr(6, 4).c_str()) * 32 +
                                       std::atoi(line.substr(10, 4).c_str())));
  }
  std::vector<double> sum(13 * 32, 0.0), count(13 * 32, 0.0);
  auto key = [&](size_t t) { return keys[t] < sum.size() ? keys[t] : 0; };
  for (size_t t = 0; t < x.size(); ++t) sum[key(t)] += x[t], count[key(t)] += 1;
  std::vector<double> a(x.size());
  for (size_t t = 0; t < x.size(); ++t) a[t] = x[t] - sum[key(t)] / count[key(t)];
  return a;
}

// Correlation of a[t] with b[t + lag].
inline double LaggedCorrelation(const std::vector<double>& a, const std::vector<double>& b,
                                int lag) {
  const size_t n = std::min(a.size(), b.size());
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, m = 0;
  for (size_t t = lag < 0 ? static_cast<size_t>(-lag) : 0; t < n && t + lag < n; ++t) {
    const double x = a[t], y = b[t + lag];
    sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y, m += 1;
  }
  const double cov = sab / m - (sa / m) * (sb / m);
  return cov / std::sqrt((saa / m - (sa / m) * (sa / m)) * (sbb / m - (sb / m) * (sb / m)));
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SETUP_SETUP_RUNNER_H_
