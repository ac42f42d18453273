// Plausibility warnings: read again, never repaired.
#include "driver/plausibility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/layout.h"
#include "common/parm.h"
#include "common/text_records.h"
#include "common/units.h"
#include "driver/lists.h"
#include "driver/station_files.h"
#include "simulation/daily_output.h"

namespace vork {

namespace {

// The row labels of the statistics file, records 3 to 16, as vork-stats
// writes them.
constexpr const char* kRowLabels[14] = {"TMX",  "TMN",  "SDMX", "SDMN", "PRCP", "SDRF", "SKRF",
                                        "PW/D", "PW/W", "DAYP", "P5MX", "RAD",  "RHUM", "WSPD"};
// The names of the values of each row, also seen as labels.
constexpr const char* kRowNames[14] = {"OBMX", "OBMN", "SDTMX", "SDTMN", "RMO", "SDRF", "SKRF",
                                       "PW/D", "PW/W", "UAVM", "WI",   "OBSL", "RH",  "UAV0"};
constexpr int32_t kFirstRowLine = 3;

// The row a label names, or -1 for free text.
int32_t RowNamed(const std::string& label) {
  // Both tables share one index, so either spelling gives the same row: PRCP and RMO both give 4.
  for (int32_t i = 0; i < 14; ++i) {
    if (label == kRowLabels[i] || label == kRowNames[i]) return i;
  }
  return -1;
}

// Strips blanks only, at both ends; a field of nothing but blanks comes back empty, which the
// callers take as no label or no latitude.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

void Warn(const std::string& what) { ReportErrorLine("warning: " + what); }

std::string Where(int32_t unit, int32_t line, const char* label) {
  return std::string(UnitFileName(unit)) + " line " + std::to_string(line) + " (" + label + ")";
}

std::string Value(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
  return text;
}

void CheckRow(const F12& row, int32_t index, float low, float high, const char* what) {
  for (int32_t m = 1; m <= 12; ++m) {
    float v = row(m);
    if (v >= low && v <= high) continue;
    Warn(Where(KR(8), kFirstRowLine + index, kRowLabels[index]) + ", month " + std::to_string(m) +
         ": " + what + " " + Value(v) + (v < low ? " below " : " above ") +
         Value(v < low ? low : high));
  }
}

// The first field of `record` (fields of `width` columns, `count` of them)
// whose characters have a blank between them.
int32_t SplitField(std::string_view record, int32_t width, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    const size_t from = static_cast<size_t>(k * width);
    // A short record ends the search here; substr would throw for a start beyond the end.
    if (from >= record.size()) break;
    std::string_view f = record.substr(from, static_cast<size_t>(width));
    const size_t first = f.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    const size_t last = f.find_last_not_of(' ');
    // Padding around a value is normal, so only a blank between its first and last characters
    // counts: "  42.50 " passes, "1.00 13" does not.
    if (f.substr(first, last - first + 1).find(' ') != std::string_view::npos) return k;
  }
  return -1;
}

// Reports the first split field alone, since one shift tends to split its neighbours too. Columns
// count from 1: k = 2 with a width of 8 is columns 17-24.
void WarnSplitField(int32_t line, std::string_view record, int32_t width, int32_t count,
                    const char* what) {
  const int32_t k = SplitField(record, width, count);
  if (k < 0) return;
  Warn(std::string(UnitFileName(KR(1))) + " line " + std::to_string(line) + " (" + what +
       "), columns " + std::to_string(k * width + 1) + "-" + std::to_string(k * width + width) +
       ": \"" +
       std::string(record.substr(static_cast<size_t>(k * width), static_cast<size_t>(width))) +
       "\" holds pieces of two values: the fields may be out of their columns");
}

}  // namespace

void WarnImplausibleSite() {
  const std::string file(UnitFileName(KR(1)));
  if (CUR_YEAR < 1000) {
    Warn(file + " line 4 (control record), columns 5-8: begin year " + std::to_string(CUR_YEAR) +
         " below 1000: the fields may be out of their columns");
  }
  // Written as a negated range so that a latitude that is not a number, which fails both
  // comparisons, is warned about too.
  if (!(SITE_LATITUDE >= -90.0f && SITE_LATITUDE <= 90.0f)) {
    Warn(file + " line 5 (site parameters), columns 1-8: latitude " + Value(SITE_LATITUDE) +
         " outside -90..90");
  }
  // The range takes in both ways of counting longitude, -180 to 180 and 0 to 360.
  if (!(SITE_LONGITUDE >= -180.0f && SITE_LONGITUDE <= 360.0f)) {
    Warn(file + " line 5 (site parameters), columns 9-16: longitude " + Value(SITE_LONGITUDE) +
         " outside -180..360");
  }
  // The records are read again as plain text, because the numbers already decoded no longer show
  // where their columns were cut. 64 columns hold the eight parameter fields of 8; the control
  // record needs only the first 32, eight fields of 4.
  static const Layout kRecord(R"L((A64))L");
  Text<64> control;
  Text<64> parameters;
  RewindUnit(KR(1));
  // Passes over the three title records; the text read is overwritten by the control record.
  for (int32_t i = 0; i < 3; ++i) TryRead(KR(1), kRecord, {control});
  if (TryRead(KR(1), kRecord, {control}) && TryRead(KR(1), kRecord, {parameters})) {
    WarnSplitField(4, control.view().substr(0, 32), 4, 8, "control record");
    WarnSplitField(5, parameters.view(), 8, 8, "site parameters");
  }
  RewindUnit(KR(1));
}

void WarnImplausibleStatistics() {
  F12 row;
  // CheckRow takes one row of twelve months, so each row of PRW is copied out first.
  for (int32_t m = 1; m <= 12; ++m) row(m) = PRW(1, m);
  CheckRow(row, 7, 0.0f, 1.0f, "probability");
  for (int32_t m = 1; m <= 12; ++m) row(m) = PRW(2, m);
  CheckRow(row, 8, 0.0f, 1.0f, "probability");
  // With an infinite upper limit only values below 0, or not numbers, are reported.
  CheckRow(UAVM, 9, 0.0f, HUGE_VALF, "wet days");

  // Skips the 72 columns of the twelve monthly values and takes the label in columns 73-80.
  static const Layout kLabel(R"L((72X,A8))L");
  RewindUnit(KR(8));
  Text<8> label;
  TryRead(KR(8), kLabel, {label});
  TryRead(KR(8), kLabel, {label});
  for (int32_t i = 0; i < 14; ++i) {
    if (!TryRead(KR(8), kLabel, {label})) break;
    // Free text is fine; the label of another row means the rows are out
    // of their order.
    std::string got = Trimmed(label.view());
    int32_t named = RowNamed(got);
    // Only the label of a different row goes on: RMO on the first row gives named = 4, reported as
    // row 7 where TMX is expected.
    if (named < 0 || named == i) continue;
    Warn(Where(KR(8), kFirstRowLine + i, kRowLabels[i]) + ": labelled \"" + got + "\" (row " +
         std::to_string(kFirstRowLine + named) + ") where " + kRowLabels[i] +
         " is expected: the rows are read in the order TMX TMN SDMX SDMN PRCP SDRF SKRF PW/D "
         "PW/W DAYP P5MX RAD RHUM WSPD");
  }
  RewindUnit(KR(8));
}

void WarnSiteFarFromEntry(int32_t ISIT) {
  // The number is in columns 2-5 and the latitude in columns 19-26.
  static const Layout kEntry(R"L((1X,I4,13X,A8))L");
  // The entry the site lookup took, read again for its latitude's columns.
  std::string_view record;
  int32_t line = 0;
  if (!FindEntryRecord(KR(4), ISIT, &record, &line)) return;
  TextRecords one = TextRecords::OneRecord(record, line);
  int32_t number = 0;
  Text<8> field;
  ReadError err;
  kEntry.Read(&one, {number, field}, &err);
  const std::string text = Trimmed(field.view());
  if (text.empty()) return;
  char* end = nullptr;
  const float listed = std::strtof(text.c_str(), &end);
  // The whole field must be one finite number; text such as "42.5N" leaves characters over and is
  // passed by without a warning.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(listed)) return;
  // A difference of exactly the tolerance passes: 42.0 against 43.0 is silent, against 43.5 it
  // warns.
  if (std::fabs(listed - SITE_LATITUDE) <= kLatitudeTolerance) return;
  Warn(std::string(UnitFileName(KR(1))) + ": latitude " + Value(SITE_LATITUDE) + " is " +
       Value(std::fabs(listed - SITE_LATITUDE)) + " degrees from the " + Value(listed) +
       " of entry " + std::to_string(ISIT) + " (line " + std::to_string(line) + " of " +
       std::string(UnitFileName(KR(4))) + ")");
}

// Relies on the count being reset at each station's start and on the daily file being complete;
// called earlier, it would miss later records.
void WarnStarredDays() {
  const StarredDays& s = StarredDaysOfStation();
  if (s.count == 0) return;
  char date[40];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", s.year, s.month, s.day);
  // Element 1 of the station's file names is the daily file, after NAME.OUT and before NAME.ERR.
  Warn(StationFileNames(STATION_NAME.view())[1] + ": " + std::to_string(s.count) +
       (s.count == 1 ? " record holds" : " records hold") +
       " a value too large for its field, written as asterisks (the first of " + date +
       "): the inputs ask for more than its columns hold");
}

}  // namespace vork
