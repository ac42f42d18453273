// The export formats of vork-export: each turns read .DLY files into the
// text (or file) its users' programs read.
#ifndef VORK_TOOLS_EXPORT_FORMATS_H_
#define VORK_TOOLS_EXPORT_FORMATS_H_

#include <string>
#include <vector>

#include "daily_file.h"

namespace vork::exporter {

// Long-term temperature figures of crop-model headers, from (Tmax+Tmin)/2.
struct TemperatureClimate {
  double mean_of_days;    // over all days
  double mean_of_months;  // of the twelve long-term monthly means
  double amplitude;       // range (max - min) of the twelve monthly means
};
TemperatureClimate ComputeTemperatureClimate(const Station& st);

// Comma-separated, one line per day, the file's own precision.
std::string CsvText(const Station& st);
// DSSAT weather file and its conventional name INSI+YY+NN+".WTH". False
// with *error when the format cannot hold the station's days.
bool WthText(const Station& st, std::string* text, std::string* error);
std::string WthFileName(const Station& st);
// APSIM weather file (.met).
bool MetText(const Station& st, std::string* text, std::string* error);

// CF-1.8 NetCDF timeSeries file of every station; false with *error.
bool NetcdfAvailable();
bool WriteNetcdf(const std::vector<Station>& stations, const std::string& path,
                 const std::string& command_line, std::string* error);

// The value as the file writes it: fixed, with `decimals` decimals.
std::string Fixed(double value, int decimals);

}  // namespace vork::exporter

#endif  // VORK_TOOLS_EXPORT_FORMATS_H_
