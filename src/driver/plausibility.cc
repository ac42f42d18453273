// Plausibility warnings: read again, never repaired.
#include "driver/plausibility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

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
  // Exact, case-sensitive comparison. A label present in both tables, such as SDRF, has the same
  // index in each, so the order of the two tests does not matter.
  for (int32_t i = 0; i < 14; ++i) {
    if (label == kRowLabels[i] || label == kRowNames[i]) return i;
  }
  return -1;
}

// Strips blanks only, not tabs; an all-blank field becomes the empty string, which RowNamed treats
// as free text.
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

}  // namespace

// The values come from the arrays already in memory; only the labels need a second pass over the
// file.
void WarnImplausibleStatistics() {
  F12 row;
  // PRW has the month as its second index, so each of its rows is copied into an F12 for CheckRow.
  for (int32_t m = 1; m <= 12; ++m) row(m) = PRW(1, m);
  CheckRow(row, 7, 0.0f, 1.0f, "probability");
  for (int32_t m = 1; m <= 12; ++m) row(m) = PRW(2, m);
  CheckRow(row, 8, 0.0f, 1.0f, "probability");
  // The infinite upper bound leaves only the lower one able to warn.
  CheckRow(UAVM, 9, 0.0f, HUGE_VALF, "wet days");

  static const Layout kLabel(R"L((72X,A8))L");
  RewindUnit(KR(8));
  Text<8> label;
  TryRead(KR(8), kLabel, {label});
  TryRead(KR(8), kLabel, {label});
  for (int32_t i = 0; i < 14; ++i) {
    // A file that ends early just stops the label check.
    if (!TryRead(KR(8), kLabel, {label})) break;
    // Free text is fine; the label of another row means the rows are out
    // of their order.
    std::string got = Trimmed(label.view());
    int32_t named = RowNamed(got);
    if (named < 0 || named == i) continue;
    Warn(Where(KR(8), kFirstRowLine + i, kRowLabels[i]) + ": labelled \"" + got + "\" (row " +
         std::to_string(kFirstRowLine + named) + ") where " + kRowLabels[i] +
         " is expected: the rows are read in the order TMX TMN SDMX SDMN PRCP SDRF SKRF PW/D "
         "PW/W DAYP P5MX RAD RHUM WSPD");
  }
  RewindUnit(KR(8));
}

void WarnSiteFarFromEntry(int32_t ISIT) {
  // Number in columns 2-5, latitude in 19-26. The latitude is read as text because a blank field
  // must be told apart from a latitude of 0.
  static const Layout kEntry(R"L((1X,I4,13X,A8))L");
  RewindUnit(KR(4));
  int32_t number = 0;
  Text<8> field;
  int32_t line = 0;
  bool found = false;
  // The first entry with the number is used; line counts the records read so the warning can point
  // to it.
  while (TryRead(KR(4), kEntry, {number, field})) {
    ++line;
    if (number == ISIT) {
      found = true;
      break;
    }
  }
  RewindUnit(KR(4));
  const std::string text = Trimmed(field.view());
  if (!found || text.empty()) return;
  char* end = nullptr;
  // The whole field must parse as one finite number: "45.5" is compared, "45.5N" or "nan" ends the
  // check without a warning.
  const float listed = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(listed)) return;
  // A difference of exactly the tolerance passes: 45.0 against 46.0 is quiet, against 46.5 it
  // warns.
  if (std::fabs(listed - SITE_LATITUDE) <= kLatitudeTolerance) return;
  Warn(std::string(UnitFileName(KR(1))) + ": latitude " + Value(SITE_LATITUDE) + " is " +
       Value(std::fabs(listed - SITE_LATITUDE)) + " degrees from the " + Value(listed) +
       " of entry " + std::to_string(ISIT) + " (line " + std::to_string(line) + " of " +
       std::string(UnitFileName(KR(4))) + ")");
}

}  // namespace vork
