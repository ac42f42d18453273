// Climate-change scenarios: monthly change factors read from a CSV file and
// applied to a record's statistics, so that the calibration aims at the
// changed climate instead of the observed one.
#ifndef VORK_TOOLS_STATS_CHANGE_FACTORS_H_
#define VORK_TOOLS_STATS_CHANGE_FACTORS_H_

#include <string>
#include <string_view>
#include <vector>

#include "monthly_stats.h"

namespace vork::stats {

// The columns of a factors file; the first two and rh_delta are added, the
// others multiply.
enum ChangeColumn : int32_t {
  kDtmax, kDtmin, kPrcpFactor, kWetDaysFactor, kSdTmaxFactor, kSdTminFactor,
  kRadFactor, kRhDelta, kWindFactor, kChangeColumns
};

struct ChangeFactors {
  // value[c][m], m = 1-12: the change of month m; no change where the file
  // gives none (0 for the added columns, 1 for the factors).
  double value[kChangeColumns][13] = {};
  bool column[kChangeColumns] = {};  // named in the header
  std::string name;                  // the file's base name
  std::string sha256;                // of its bytes, 64 hexadecimal digits
};

// Parses `text`, the bytes of the file called `name`: a header line naming
// `month` and change columns, then rows whose month is 1-12 or `all`. A
// month row's non-empty fields override the `all` row's for that month.
// Returns false with *err naming the line, the column and what is wrong.
bool ParseChangeFactors(std::string_view text, std::string_view name, ChangeFactors* out,
                        std::string* err);
bool ReadChangeFactors(const std::string& path, ChangeFactors* out, std::string* err);

// Turns the record's statistics into the changed climate's: the means and
// the rows shift or scale, the probabilities follow the wet days with the
// same lag-one correlation, the wet-day amounts scale above the wet-day
// threshold to the new mean per wet day. The counts of days (the evidence
// behind each month) stay. Returns false with *err when the changed climate
// is impossible (a probability outside 0..1, more wet days than days, ...);
// notes name changes that had nothing to apply to.
bool ApplyChange(const ChangeFactors& change, MonthlyStats* st, std::vector<std::string>* notes,
                 std::string* err);

// "NAME (SHA-256 first 16 digits)", for the header records.
std::string ScenarioText(const ChangeFactors& change);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_CHANGE_FACTORS_H_
