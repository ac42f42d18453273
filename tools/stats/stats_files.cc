#include "stats_files.h"

#include "common/layout.h"

namespace vork::stats {
namespace {

// The row layout of both files, with the label the reader ignores.
const Layout& RowLayout() {
  static const Layout layout(R"L((12F6.2,4X,A4))L");
  return layout;
}

// Probabilities keep a third decimal in the same six columns: the reader
// takes the decimal point where it stands, and 0.055 written as 0.06 would
// add a tenth to the wet days of a dry month.
const Layout& ProbabilityRowLayout() {
  static const Layout layout(R"L((12F6.3,4X,A4))L");
  return layout;
}

const Layout& SourceHeader() {
  static const Layout layout(R"L((1X,"MONTHLY STATISTICS OF ",A))L");
  return layout;
}

// With a scenario the first record names the record and the change
// factors with the start of their digest, within 80 columns for short names.
const Layout& ScenarioHeader() {
  static const Layout layout(R"L((1X,A," CHANGED BY ",A))L");
  return layout;
}

// The day count keeps a blank before it: a record of a million days or
// more (up to the 3.65 million of years 1 to 9999) takes one column more,
// 72 of the 80.
const Layout& PeriodHeader(int32_t days) {
  static const Layout layout(
      R"L((1X,"PERIOD ",A," TO ",A,I7," DAYS; WET DAY: PRCP >=",F6.2," MM"))L");
  static const Layout longer(
      R"L((1X,"PERIOD ",A," TO ",A,I8," DAYS; WET DAY: PRCP >=",F6.2," MM"))L");
  return days < 1000000 ? layout : longer;
}

// The base name of a path: headers should not carry directories.
std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A value too large for two decimals keeps its six columns with fewer
// (1234.5, 12345.): the reader takes the decimal point where it stands, and
// a month of 1000 mm or more is real at the wettest stations.
const Layout& FewerDecimals(size_t k) {
  static const Layout one(R"L((F6.1))L"), none(R"L((F6.0))L");
  return k == 0 ? one : none;
}

// Writes one row; refuses a value that would come out as asterisks.
bool Row(const float* values, std::string_view label, std::string_view what,
         std::string* out, std::string* err, const Layout& layout = RowLayout()) {
  std::string row;
  if (!layout.Write({Out(values, 12), label}, &row)) {
    *err = "cannot write the " + std::string(what) + " row";
    return false;
  }
  const bool two_decimals = &layout == &RowLayout();
  for (int32_t m = 0; m < 12; ++m) {
    for (size_t k = 0; two_decimals && k < 2 && row.compare(6 * m, 6, "******") == 0; ++k) {
      std::string field;
      if (FewerDecimals(k).Write({values[m]}, &field) && field.size() >= 6) {
        row.replace(6 * m, 6, field, 0, 6);
      }
    }
    if (row.compare(6 * m, 6, "******") == 0) {
      *err = std::string(what) + " of " + kMonthNames[m] + " (" + std::to_string(values[m]) +
             ") does not fit the six columns of its field";
      return false;
    }
  }
  out->append(row);
  return true;
}

bool Headers(const MonthlyStats& st, std::string_view source, std::string_view scenario,
             std::string* out) {
  const std::string first = DateText(st.first), last = DateText(st.last);
  const bool named = scenario.empty()
                         ? SourceHeader().Write({BaseName(source)}, out)
                         : ScenarioHeader().Write({BaseName(source), scenario}, out);
  return named &&
         PeriodHeader(st.days).Write(
             {std::string_view(first), std::string_view(last), st.days, st.threshold}, out);
}

}  // namespace

bool FormatStatsFile(const MonthlyStats& st, std::string_view source, std::string* out,
                     std::string* err, std::string_view scenario) {
  if (!Headers(st, source, scenario, out)) {
    *err = "cannot write the header records";
    return false;
  }
  // Humidity fractions keep a third decimal, as the probabilities do; a
  // row of dew points, or one left to the program, keeps two.
  bool fractions = false;
  for (int32_t m = 1; m <= 12; ++m) fractions = fractions || st.humidity(m) > 0.0f;
  fractions = fractions && !st.dew_points;
  const struct {
    const F12* row;
    const char* label;
    const char* what;
    const Layout& layout = RowLayout();
  } rows[] = {
      {&st.tmax_mean, " TMX", "mean maximum temperature"},
      {&st.tmin_mean, " TMN", "mean minimum temperature"},
      {&st.tmax_sd, "SDMX", "standard deviation of maximum temperature"},
      {&st.tmin_sd, "SDMN", "standard deviation of minimum temperature"},
      {&st.rain, "PRCP", "mean monthly precipitation"},
      {&st.rain_sd, "SDRF", "standard deviation of daily precipitation"},
      {&st.rain_skew, "SKRF", "skew coefficient of daily precipitation"},
      {&st.p_wet_dry, "PW/D", "P(W|D)", ProbabilityRowLayout()},
      {&st.p_wet_wet, "PW/W", "P(W|W)", ProbabilityRowLayout()},
      {&st.wet_days, "DAYP", "mean number of wet days"},
      {&st.half_hour, "P5MX", "half-hour precipitation"},
      {&st.rad, " RAD", "mean solar radiation"},
      {&st.humidity, st.dew_points ? " TDP" : "RHUM", "mean humidity",
       fractions ? ProbabilityRowLayout() : RowLayout()},
      {&st.wind, "WSPD", "mean wind speed"},
  };
  for (const auto& r : rows) {
    if (!Row(r.row->v, r.label, r.what, out, err, r.layout)) return false;
  }
  return true;
}

bool FormatWindFile(const MonthlyStats& st, std::string_view source, std::string* out,
                    std::string* err, std::string_view scenario) {
  static const char* const kSectors[16] = {"   N", " NNE", "  NE", " ENE", "   E", " ESE",
                                           "  SE", " SSE", "   S", " SSW", "  SW", " WSW",
                                           "   W", " WNW", "  NW", " NNW"};
  if (!Headers(st, source, scenario, out)) {
    *err = "cannot write the header records";
    return false;
  }
  if (!Row(st.wind.v, "WSPD", "mean wind speed", out, err)) return false;
  for (int32_t j = 1; j <= 16; ++j) {
    float freq[12];
    for (int32_t m = 1; m <= 12; ++m) freq[m - 1] = st.have_dir ? st.dir(m, j) : 0.0f;
    if (!Row(freq, kSectors[j - 1], "wind direction frequency", out, err)) return false;
  }
  return true;
}

}  // namespace vork::stats
