// CF-1.8 NetCDF, discrete sampling geometry "timeSeries" in the orthogonal
// form: data(time, station) on one daily time axis that covers every
// station's days (time first, as CDO reads it); a day a station did not
// simulate holds the fill value. NetCDF-4 (classic model) so that the
// values are compressed, in chunks of one station's consecutive days: the
// NetCDF library defines the file, then each station is streamed from its
// .DLY one block of chunks at a time, which ChunkWriter compresses and
// stores (the library's own pipeline compresses in one thread, at a third
// of the speed of the run that made the files).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>

#include "common/calendar.h"
#include "formats.h"

#if VORK_EXPORT_NETCDF
#include <netcdf.h>

#include "chunk_writer.h"
#endif

namespace vork::exporter {

#if !VORK_EXPORT_NETCDF

bool NetcdfAvailable() { return false; }
bool WriteNetcdf(const std::vector<Station>&, const std::string&, const std::string&,
                 const std::string&, int, std::string* error) {
  *error = "this vork-export was built without the NetCDF library (Debian: libnetcdf-dev)";
  return false;
}

#else

namespace {

constexpr float kFill = -9999.0f;
// Days of one chunk: ten years of one station.
constexpr size_t kChunkDays = 3653;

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

std::string Date(int32_t y, int32_t m, int32_t d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

}  // namespace

bool NetcdfAvailable() { return true; }

bool WriteNetcdf(const std::vector<Station>& stations, const std::string& path,
                 const std::string& target, const std::string& command_line, int threads,
                 std::string* error) {
  int status = NC_NOERR;
  int nc = -1;
  int system_error = 0;
  // Each call's status; the first failure is kept and ends the writing.
  auto check = [&](int s) {
    if (status == NC_NOERR && s != NC_NOERR) {
      status = s;
      system_error = errno;
    }
    return status == NC_NOERR;
  };
  auto failed = [&]() {
    *error = target + ": cannot be written: " + nc_strerror(status);
    // The library's own codes hide the system's reason (a full disk).
    if (status < 0 && system_error != 0) *error += std::string(" (") + std::strerror(system_error) + ")";
    if (nc >= 0) nc_close(nc);
    return false;
  };

  int64_t first = INT64_MAX, last = INT64_MIN;
  size_t name_len = 1;
  for (const Station& st : stations) {
    first = std::min(first, DaysFromCivil(st.first_year, st.first_month, st.first_day));
    last = std::max(last, DaysFromCivil(st.last_year, st.last_month, st.last_day));
    name_len = std::max(name_len, st.name.size());
  }
  const size_t n_time = static_cast<size_t>(last - first + 1);
  const size_t n_station = stations.size();

  errno = 0;
  if (!check(nc_create(path.c_str(), NC_NOCLOBBER | NC_NETCDF4 | NC_CLASSIC_MODEL, &nc))) {
    nc = -1;
    // The library gives "Permission denied" for any file it cannot create
    // (a missing directory too); the system's own reason is errno's.
    if (system_error != 0) {
      *error = target + ": cannot be created: " + std::strerror(system_error);
      return false;
    }
    return failed();
  }
  int d_station, d_time, d_nv, d_name;
  // A fixed time dimension: CDO reads it at twice the speed of an
  // unlimited one.
  check(nc_def_dim(nc, "time", n_time, &d_time));
  check(nc_def_dim(nc, "station", n_station, &d_station));
  check(nc_def_dim(nc, "nv", 2, &d_nv));
  check(nc_def_dim(nc, "name_strlen", name_len, &d_name));
  auto text_att = [&](int var, const char* name, const std::string& value) {
    check(nc_put_att_text(nc, var, name, value.size(), value.c_str()));
  };

  int v_name, v_lat, v_lon, v_alt, v_time, v_bnds;
  check(nc_def_var(nc, "time", NC_DOUBLE, 1, &d_time, &v_time));
  text_att(v_time, "standard_name", "time");
  text_att(v_time, "long_name", "start of the day");
  text_att(v_time, "units", "days since 1970-01-01 00:00:00");
  // The days are counted in the Gregorian calendar of every year; readers
  // take "standard" to be Julian before 15 October 1582.
  text_att(v_time, "calendar", first < DaysFromCivil(1582, 10, 15) ? "proleptic_gregorian" : "standard");
  text_att(v_time, "axis", "T");
  text_att(v_time, "bounds", "time_bnds");
  {
    const size_t chunk = std::min(kChunkDays, n_time);
    check(nc_def_var_chunking(nc, v_time, NC_CHUNKED, &chunk));
    int dims[2] = {d_time, d_nv};
    check(nc_def_var(nc, "time_bnds", NC_DOUBLE, 2, dims, &v_bnds));
    const size_t chunks[2] = {std::min(kChunkDays, n_time), 2};
    check(nc_def_var_chunking(nc, v_bnds, NC_CHUNKED, chunks));
  }
  {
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
  for (int v : {v_lat, v_lon}) {
    const double fill = kFill;
    check(nc_put_att_double(nc, v, "_FillValue", NC_DOUBLE, 1, &fill));
  }
  check(nc_put_att_float(nc, v_alt, "_FillValue", NC_FLOAT, 1, &kFill));
  int v_data[std::size(kVariables)];
  for (size_t i = 0; i < std::size(kVariables); ++i) {
    const Variable& var = kVariables[i];
    int dims[2] = {d_time, d_station};
    check(nc_def_var(nc, var.name, NC_FLOAT, 2, dims, &v_data[i]));
    const size_t chunks[2] = {std::min(kChunkDays, n_time), 1};
    check(nc_def_var_chunking(nc, v_data[i], NC_CHUNKED, chunks));
    check(nc_def_var_deflate(nc, v_data[i], 1, 1, kDeflateLevel));
    if (var.standard_name != nullptr) text_att(v_data[i], "standard_name", var.standard_name);
    text_att(v_data[i], "long_name", var.long_name);
    text_att(v_data[i], "units", var.units);
    if (var.cell_methods != nullptr) text_att(v_data[i], "cell_methods", var.cell_methods);
    // Not alt: CDO takes every listed variable for a coordinate of the
    // station grid and cannot place an altitude there.
    text_att(v_data[i], "coordinates", "lat lon station_name");
    check(nc_put_att_float(nc, v_data[i], "_FillValue", NC_FLOAT, 1, &kFill));
  }

  // Global attributes: what the file is, where its values come from.
  std::string sources;
  std::set<std::string> dates;
  for (const Station& st : stations) {
    const std::string base = st.file.substr(st.file.find_last_of('/') + 1);
    sources += (sources.empty() ? "" : " ") + base;
    if (st.has_header) dates.insert(Date(st.run_year, st.run_month, st.run_day));
  }
  std::string run_dates;
  for (const std::string& d : dates) run_dates += (run_dates.empty() ? "" : " ") + d;
  text_att(NC_GLOBAL, "Conventions", "CF-1.8");
  text_att(NC_GLOBAL, "featureType", "timeSeries");
  text_att(NC_GLOBAL, "title", "vork simulated daily weather");
  text_att(NC_GLOBAL, "source", "vork daily weather generator: " + sources);
  text_att(NC_GLOBAL, "history", "written by " + command_line);
  if (!run_dates.empty()) text_att(NC_GLOBAL, "vork_run_date", run_dates);
  if (!check(nc_enddef(nc))) return failed();

  // Station variables.
  for (size_t s = 0; s < n_station && status == NC_NOERR; ++s) {
    const Station& st = stations[s];
    std::string name = st.name;
    name.resize(name_len, '\0');
    size_t start[2] = {s, 0};
    size_t count[2] = {1, name_len};
    check(nc_put_vara_text(nc, v_name, start, count, name.data()));
    // The header record's two decimals, not the float they were read into
    // (-41.30, not -41.29999923706055).
    const auto written = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    const double lat = st.has_header ? written(st.lat) : kFill;
    const double lon = st.has_header ? written(st.lon) : kFill;
    const float alt = st.has_header ? st.elev : kFill;
    check(nc_put_var1_double(nc, v_lat, &s, &lat));
    check(nc_put_var1_double(nc, v_lon, &s, &lon));
    check(nc_put_var1_float(nc, v_alt, &s, &alt));
  }
  if (status != NC_NOERR) return failed();

  // The time axis, from the first station's first day to the last day of any.
  {
    std::vector<double> time(kChunkDays), bnds(2 * kChunkDays);
    for (size_t t0 = 0; t0 < n_time && status == NC_NOERR; t0 += kChunkDays) {
      const size_t n = std::min(kChunkDays, n_time - t0);
      for (size_t k = 0; k < n; ++k) {
        time[k] = static_cast<double>(first + static_cast<int64_t>(t0 + k));
        bnds[2 * k] = time[k];
        bnds[2 * k + 1] = time[k] + 1.0;
      }
      size_t start[2] = {t0, 0};
      size_t count[2] = {n, 2};
      check(nc_put_vara_double(nc, v_time, start, count, time.data()));
      check(nc_put_vara_double(nc, v_bnds, start, count, bnds.data()));
    }
  }
  if (status != NC_NOERR) return failed();
  // The data variables' chunks are stored past the library, which leaves
  // them unallocated (read as the fill value) until then.
  const int define_status = nc_close(nc);
  nc = -1;
  if (!check(define_status)) return failed();

  // The days, station after station, a block of chunks at a time.
  const size_t chunk_days = std::min(kChunkDays, n_time);
  ChunkWriter chunks;
  std::vector<std::string> names;
  for (const Variable& var : kVariables) names.push_back(var.name);
  auto chunks_failed = [&](const std::string& why) {
    *error = target + ": cannot be written: " + why;
    return false;
  };
  std::string why;
  if (!chunks.Open(path, names, chunk_days, threads, &why)) return chunks_failed(why);
  std::string inputs;
  for (size_t s = 0; s < n_station; ++s) {
    DailyReader in;
    if (!in.Open(stations[s].file, error)) return false;
    in.SkipTexts();
    ChunkWriter::Block* block = nullptr;
    size_t unset = 0;  // the block's first day not yet set
    // Sets the block's days from `unset` to `end` to the fill value (days
    // the station does not have, 29 February where a run ignored it).
    auto fill_to = [&](size_t end) {
      for (size_t i = 0; i < std::size(kVariables); ++i) {
        float* values = block->values.data() + i * chunk_days - block->time_start;
        std::fill(values + unset, values + end, kFill);
      }
      unset = end;
    };
    Day d;
    int32_t a[3] = {}, b[3] = {};  // first and previous day
    int64_t number = 0;            // of the previous day
    bool any = false;
    while (in.Next(&d, error)) {
      number = any && d.day == b[2] + 1 && d.month == b[1] && d.year == b[0]
                   ? number + 1
                   : DaysFromCivil(d.year, d.month, d.day);
      const size_t t = static_cast<size_t>(number - first);
      if (t >= n_time) {
        int32_t y, m, dd;
        CivilFromDays(last, &y, &m, &dd);
        *error = stations[s].file + ": records go on past " + Date(y, m, dd) +
                 ", the last day the file's length gives (records with different line ends?)";
        return false;
      }
      if (block != nullptr && t >= block->time_start + chunk_days) {
        fill_to(block->time_start + chunk_days);
        if (!chunks.Put(&why)) return chunks_failed(why);
        block = nullptr;
      }
      if (block == nullptr) {
        block = chunks.Next(&why);
        if (block == nullptr) return chunks_failed(why);
        block->time_start = t - t % chunk_days;
        block->station = s;
        unset = block->time_start;
      }
      if (t > unset) fill_to(t);
      for (size_t i = 0; i < std::size(kVariables); ++i) {
        block->values[i * chunk_days + (t - block->time_start)] = d.v[kVariables[i].value];
      }
      unset = t + 1;
      if (!any) a[0] = d.year, a[1] = d.month, a[2] = d.day;
      any = true;
      b[0] = d.year, b[1] = d.month, b[2] = d.day;
    }
    if (!error->empty()) return false;
    if (block != nullptr) {
      fill_to(block->time_start + chunk_days);
      if (!chunks.Put(&why)) return chunks_failed(why);
    }
    const Station& st = in.station();
    const std::string base = st.file.substr(st.file.find_last_of('/') + 1);
    std::string line = st.name + ": " + base;
    if (st.has_header) {
      char pos[128];
      std::snprintf(pos, sizeof pos, ", lat %.2f, lon %.2f, elevation %.1f m",
                    static_cast<double>(st.lat), static_cast<double>(st.lon),
                    static_cast<double>(st.elev));
      line += pos;
    } else {
      line += ", position unknown (no day-15 header record)";
    }
    line += ", " + Date(a[0], a[1], a[2]) + " to " + Date(b[0], b[1], b[2]);
    line += in.leap_days_missing() ? ", leap years ignored (no 29 February)" : "";
    inputs += (inputs.empty() ? "" : "; ") + line;
  }
  if (!chunks.Close(&why)) return chunks_failed(why);

  // What each station's values come from, known once its days were read.
  if (!check(nc_open(path.c_str(), NC_WRITE, &nc))) {
    nc = -1;
    return failed();
  }
  check(nc_redef(nc));
  text_att(NC_GLOBAL, "vork_station_inputs", inputs);
  check(nc_enddef(nc));
  if (status != NC_NOERR) return failed();
  const int close_status = nc_close(nc);
  nc = -1;
  if (!check(close_status)) return failed();
  return true;
}

#endif

}  // namespace vork::exporter
