// CF-1.8 NetCDF, discrete sampling geometry "timeSeries" in the orthogonal
// form: data(station, time) on one daily time axis that covers every
// station's days; a day a station did not simulate holds the fill value.
#include <cmath>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <set>

#include "formats.h"

#if VORK_EXPORT_NETCDF
#include <netcdf.h>
#endif

namespace vork::exporter {

#if !VORK_EXPORT_NETCDF

bool NetcdfAvailable() { return false; }
bool WriteNetcdf(const std::vector<Station>&, const std::string&, const std::string&,
                 std::string* error) {
  *error = "this vork-export was built without the NetCDF library (Debian: libnetcdf-dev)";
  return false;
}

#else

namespace {

// A whole number that float and double both hold exactly, so the double lat and lon fills compare
// equal to the float one.
constexpr float kFill = -9999.0f;

// One row describes one output variable. A nullptr text means that the attribute is left out, not
// written empty.
struct Variable {
  const char* name;
  int value;                  // index of the record's value
  const char* standard_name;  // nullptr: none fits
  const char* long_name;
  const char* units;
  const char* cell_methods;   // nullptr: none
};

// Values are stored as the file holds them (no unit conversion), so their
// precision is the file's.
const Variable kVariables[] = {
    {"srad", kRad, "integral_wrt_time_of_surface_downwelling_shortwave_flux_in_air",
     "solar radiation of the day", "MJ m-2", "time: sum"},
    {"tasmax", kTmax, "air_temperature", "maximum air temperature", "degC", "time: maximum"},
    {"tasmin", kTmin, "air_temperature", "minimum air temperature", "degC", "time: minimum"},
    {"pr", kPrcp, "precipitation_amount",
     "precipitation of the day (0 on a dry day, under 1 mm; whole mm on 15 January of the first "
     "year)",
     "kg m-2", "time: sum"},
    {"hurs", kRh, "relative_humidity", "relative humidity", "1", "time: mean"},
    {"sfcWind", kWind, "wind_speed", "wind speed", "m s-1", "time: mean"},
    {"wdir", kWindDir, "wind_from_direction", "wind direction, clockwise from north", "radian",
     nullptr},
    {"temp3", kTemp3, nullptr, "third temperature of the temperature model", "degC", nullptr},
    {"rad_shortfall", kShortfall, nullptr, "radiation shortfall index", "1", nullptr},
};

// Zero padding gives a fixed width, 1987, 3, 5 becoming "1987-03-05", so that sorting four-digit
// years as text sorts them by time.
std::string Date(int32_t y, int32_t m, int32_t d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

}  // namespace

bool NetcdfAvailable() { return true; }

// Needs at least one station, and at least one day in each, in date order: the range is read from
// the first and last day only. On failure *error holds the path and the library's message.
bool WriteNetcdf(const std::vector<Station>& stations, const std::string& path,
                 const std::string& command_line, std::string* error) {
  int status = NC_NOERR;
  int nc = -1;
  // Each call's status; the first failure is kept and ends the writing.
  auto check = [&](int s) {
    if (status == NC_NOERR && s != NC_NOERR) status = s;
    return status == NC_NOERR;
  };

  // Reversed extremes, so that the first station replaces both.
  int64_t first = INT64_MAX, last = INT64_MIN;
  // Starts at 1 because NetCDF takes a dimension length of 0 as the unlimited dimension; names
  // that are all empty still get one character.
  size_t name_len = 1;
  for (const Station& st : stations) {
    const Day& a = st.days.front();
    const Day& b = st.days.back();
    first = std::min(first, DayNumber(a.year, a.month, a.day));
    last = std::max(last, DayNumber(b.year, b.month, b.day));
    name_len = std::max(name_len, st.name.size());
  }
  // Both ends count: day numbers 100 to 103 make 4 days, hence the + 1.
  const size_t n_time = static_cast<size_t>(last - first + 1);
  const size_t n_station = stations.size();

  // An existing file at this path is replaced. The 64-bit offset format lifts the classic format's
  // limit on file size. A failure returns at once, as there is no open file to close yet.
  if (!check(nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &nc))) {
    *error = path + ": " + nc_strerror(status);
    return false;
  }
  int d_station, d_time, d_nv, d_name;
  check(nc_def_dim(nc, "station", n_station, &d_station));
  check(nc_def_dim(nc, "time", n_time, &d_time));
  check(nc_def_dim(nc, "nv", 2, &d_nv));
  check(nc_def_dim(nc, "name_strlen", name_len, &d_name));
  // The length is passed explicitly, so no terminating null is stored. The same helper serves
  // variables and, with NC_GLOBAL, the file itself.
  auto text_att = [&](int var, const char* name, const std::string& value) {
    check(nc_put_att_text(nc, var, name, value.size(), value.c_str()));
  };

  int v_name, v_lat, v_lon, v_alt, v_time, v_bnds;
  {
    // The classic data model has no string type, so a name is a row of characters, name_strlen
    // wide.
    int dims[2] = {d_station, d_name};
    check(nc_def_var(nc, "station_name", NC_CHAR, 2, dims, &v_name));
    text_att(v_name, "long_name", "station name");
    text_att(v_name, "cf_role", "timeseries_id");
  }
  check(nc_def_var(nc, "lat", NC_DOUBLE, 1, &d_station, &v_lat));
  text_att(v_lat, "standard_name", "latitude");
  text_att(v_lat, "long_name", "station latitude");
  text_att(v_lat, "units", "degrees_north");
  check(nc_def_var(nc, "lon", NC_DOUBLE, 1, &d_station, &v_lon));
  text_att(v_lon, "standard_name", "longitude");
  text_att(v_lon, "long_name", "station longitude");
  text_att(v_lon, "units", "degrees_east");
  check(nc_def_var(nc, "alt", NC_FLOAT, 1, &d_station, &v_alt));
  text_att(v_alt, "standard_name", "surface_altitude");
  text_att(v_alt, "long_name", "station elevation");
  text_att(v_alt, "units", "m");
  text_att(v_alt, "positive", "up");
  // NetCDF wants _FillValue in the type of its variable: double for these two, float for the
  // altitude.
  for (int v : {v_lat, v_lon}) {
    const double fill = kFill;
    check(nc_put_att_double(nc, v, "_FillValue", NC_DOUBLE, 1, &fill));
  }
  check(nc_put_att_float(nc, v_alt, "_FillValue", NC_FLOAT, 1, &kFill));
  check(nc_def_var(nc, "time", NC_DOUBLE, 1, &d_time, &v_time));
  text_att(v_time, "standard_name", "time");
  text_att(v_time, "long_name", "start of the day");
  // The day numbers are written below as they come from DayNumber, so this epoch must stay the one
  // DayNumber counts from.
  text_att(v_time, "units", "days since 1970-01-01 00:00:00");
  text_att(v_time, "calendar", "standard");
  text_att(v_time, "axis", "T");
  // Ties the axis to time_bnds, which by CF takes its units and calendar from time and so needs no
  // attributes.
  text_att(v_time, "bounds", "time_bnds");
  {
    int dims[2] = {d_time, d_nv};
    check(nc_def_var(nc, "time_bnds", NC_DOUBLE, 2, dims, &v_bnds));
  }
  int v_data[std::size(kVariables)];
  for (size_t i = 0; i < std::size(kVariables); ++i) {
    const Variable& var = kVariables[i];
    // Station comes first, so the last dimension, time, varies fastest and a station's whole
    // series lies in one piece, as it is written below.
    int dims[2] = {d_station, d_time};
    check(nc_def_var(nc, var.name, NC_FLOAT, 2, dims, &v_data[i]));
    if (var.standard_name != nullptr) text_att(v_data[i], "standard_name", var.standard_name);
    text_att(v_data[i], "long_name", var.long_name);
    text_att(v_data[i], "units", var.units);
    if (var.cell_methods != nullptr) text_att(v_data[i], "cell_methods", var.cell_methods);
    // These are not dimension names, so CF readers find the position and name of a series only
    // through this attribute.
    text_att(v_data[i], "coordinates", "lat lon alt station_name");
    check(nc_put_att_float(nc, v_data[i], "_FillValue", NC_FLOAT, 1, &kFill));
  }

  // Global attributes: what the file is, where its values come from.
  std::string sources, run_dates, inputs;
  // A set, so that stations of the same run give its date once, and the dates come out sorted.
  std::set<std::string> dates;
  for (const Station& st : stations) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name; "out/a.dat" gives "a.dat".
    const std::string base = st.file.substr(st.file.find_last_of('/') + 1);
    sources += (sources.empty() ? "" : " ") + base;
    const Day& a = st.days.front();
    const Day& b = st.days.back();
    std::string in = st.name + ": " + base;
    if (st.has_header) {
      char pos[96];
      std::snprintf(pos, sizeof pos, ", lat %.2f, lon %.2f, elevation %.1f m",
                    static_cast<double>(st.lat), static_cast<double>(st.lon),
                    static_cast<double>(st.elev));
      in += pos;
      // The run date is taken only from stations with a header; if none has one, vork_run_date is
      // not written at all.
      dates.insert(Date(st.run_year, st.run_month, st.run_day));
    } else {
      in += ", position unknown (no day-15 header record)";
    }
    in += ", " + Date(a.year, a.month, a.day) + " to " + Date(b.year, b.month, b.day);
    in += st.leap_days_missing ? ", leap years ignored (no 29 February)" : "";
    inputs += (inputs.empty() ? "" : "; ") + in;
  }
  for (const std::string& d : dates) run_dates += (run_dates.empty() ? "" : " ") + d;
  text_att(NC_GLOBAL, "Conventions", "CF-1.8");
  text_att(NC_GLOBAL, "featureType", "timeSeries");
  text_att(NC_GLOBAL, "title", "vork simulated daily weather");
  text_att(NC_GLOBAL, "source", "vork daily weather generator: " + sources);
  text_att(NC_GLOBAL, "history", "written by " + command_line);
  if (!run_dates.empty()) text_att(NC_GLOBAL, "vork_run_date", run_dates);
  text_att(NC_GLOBAL, "vork_station_inputs", inputs);
  // Ends define mode: the classic format takes new dimensions and variables before this call and
  // data after it.
  check(nc_enddef(nc));

  // Station variables.
  for (size_t s = 0; s < n_station && status == NC_NOERR; ++s) {
    const Station& st = stations[s];
    std::string name = st.name;
    // The library reads exactly name_len characters from the buffer, so a shorter name is padded:
    // "Bonn" with a length of 6 gets two nulls.
    name.resize(name_len, '\0');
    size_t start[2] = {s, 0};
    size_t count[2] = {1, name_len};
    check(nc_put_vara_text(nc, v_name, start, count, name.data()));
    // Without a header the position is unknown and is stored as missing, not as a zero that would
    // be a real place.
    const double lat = st.has_header ? st.lat : kFill;
    const double lon = st.has_header ? st.lon : kFill;
    const float alt = st.has_header ? st.elev : kFill;
    // The variable has one dimension, so the address of s serves as its index array.
    check(nc_put_var1_double(nc, v_lat, &s, &lat));
    check(nc_put_var1_double(nc, v_lon, &s, &lon));
    check(nc_put_var1_float(nc, v_alt, &s, &alt));
  }
  {
    // Bounds lie in pairs, start then end: day 10957 gives 10957 and 10958, so each day ends where
    // the next begins.
    std::vector<double> time(n_time), bnds(2 * n_time);
    for (size_t t = 0; t < n_time; ++t) {
      time[t] = static_cast<double>(first + static_cast<int64_t>(t));
      bnds[2 * t] = time[t];
      bnds[2 * t + 1] = time[t] + 1.0;
    }
    check(nc_put_var_double(nc, v_time, time.data()));
    check(nc_put_var_double(nc, v_bnds, bnds.data()));
  }
  std::vector<float> row(n_time);
  for (size_t i = 0; i < std::size(kVariables) && status == NC_NOERR; ++i) {
    for (size_t s = 0; s < n_station; ++s) {
      // The buffer is shared by all stations and variables; without this reset, days a station
      // lacks would show the values of the row before.
      std::fill(row.begin(), row.end(), kFill);
      for (const Day& d : stations[s].days) {
        // The offset from the first common day: with first at 100, day 103 goes to row[3]. It
        // stays within the row because first and last span every station.
        row[static_cast<size_t>(DayNumber(d.year, d.month, d.day) - first)] = d.v[kVariables[i].value];
      }
      size_t start[2] = {s, 0};
      size_t count[2] = {1, n_time};
      check(nc_put_vara_float(nc, v_data[i], start, count, row.data()));
    }
  }
  // Closes the file after a failed write too, so the handle is released. Closing can itself fail
  // while flushing data, so its status counts, but check keeps an earlier error.
  const int close_status = nc_close(nc);
  check(close_status);
  if (status != NC_NOERR) {
    *error = path + ": " + nc_strerror(status);
    return false;
  }
  return true;
}

#endif

}  // namespace vork::exporter
