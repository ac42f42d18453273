// The export formats of vork-export: each streams a station's .DLY file,
// day by day, into the file its users' programs read.
#ifndef VORK_TOOLS_EXPORT_FORMATS_H_
#define VORK_TOOLS_EXPORT_FORMATS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "daily_file.h"
#include "output_files.h"

namespace vork::exporter {

// Long-term temperature figures of crop-model headers, from (Tmax+Tmin)/2,
// gathered day by day.
class TemperatureClimate {
 public:
  void Add(const Day& d);
  double MeanOfDays() const;    // over all days
  double MeanOfMonths() const;  // of the long-term monthly means
  double Amplitude() const;     // range (max - min) of the long-term monthly means

 private:
  double sum_ = 0;
  int64_t days_ = 0;
  double month_sum_[12] = {};
  int64_t month_days_[12] = {};
};

// Comma-separated, one line per day, the file's own precision.
bool WriteCsv(const std::string& dly, OutputFile* out, std::string* error);

// DSSAT weather file: `code` is the station's four-character INSI code.
bool WriteWth(const std::string& dly, const std::string& code, OutputFile* out, std::string* error);
// INSI+YY+NN+".WTH": the first year's last two digits, the number of years.
std::string WthFileName(const std::string& code, const Station& st);
// The station's code where it is unique: its first four letters or digits,
// upper-cased, filled with X.
std::string NameCode(const std::string& name);
// Codes for every station: `given` (from --codes, "" where none) kept, the
// rest NameCode where no other station shares it, else its first letter and
// the lowest three-digit number no station uses. False with *error when the
// given codes clash or the numbers run out.
bool AssignCodes(const std::vector<Station>& stations, std::vector<std::string> given,
                 std::vector<std::string>* codes, std::string* error);

// APSIM weather file (.met).
bool WriteMet(const std::string& dly, OutputFile* out, std::string* error);
// Vapour pressure (hPa) of a day's mean relative humidity: the fraction of
// the mean of the saturation vapour pressures at Tmax and Tmin.
double VapourPressure(double rh, double tmax, double tmin);

// CF-1.8 NetCDF timeSeries file of every station, written to `path`
// (messages name `target`); `threads` compress its chunks (1: the
// caller's own).
bool NetcdfAvailable();
bool WriteNetcdf(const std::vector<Station>& stations, const std::string& path,
                 const std::string& target, const std::string& command_line, int threads,
                 std::string* error);

}  // namespace vork::exporter

#endif  // VORK_TOOLS_EXPORT_FORMATS_H_
