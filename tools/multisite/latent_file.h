// The latent correlations of a group of stations, as vork-stats --multisite
// writes them and vork-multisite reads them: one CSV row per month, variable
// and pair of stations,
//   month,variable,station_a,station_b,latent
//   1,occurrence,DEBILT,MAASTRICHT,0.8412
// A pair without a row is independent in that month and variable.
#ifndef VORK_TOOLS_MULTISITE_LATENT_FILE_H_
#define VORK_TOOLS_MULTISITE_LATENT_FILE_H_

#include <istream>
#include <string>
#include <vector>

#include "multisite/correlation_matrix.h"

namespace vork::multisite {

// The correlated draws of a day: the occurrence draw, the first amount draw
// and the three draws of the temperature and radiation residuals (named by
// the residual each one leads: maximum, minimum temperature, radiation).
enum Slot : int { kOccurrence, kAmount, kTmax, kTmin, kRadiation, kSlotCount };
inline constexpr const char* kSlotNames[kSlotCount] = {"occurrence", "amount", "tmax", "tmin",
                                                       "radiation"};

struct LatentCorrelations {
  std::vector<std::string> stations;  // in the order of first appearance
  Matrix m[12][kSlotCount];           // by month - 1 and slot
  // The pairs of a month and variable without a row, and the first of them
  // ("month 1, occurrence, A and B").
  size_t absent = 0;
  std::string first_absent;
};

// The rows of `text`; `name` names the file in messages. False with *err
// (file, line, reason) on a header that is not the one above, a row of other
// fields, a month outside 1-12, an unknown variable, a station paired with
// itself, a value outside -1..1 or a pair given twice.
bool ParseLatentCorrelations(std::istream& in, const std::string& name, LatentCorrelations* out,
                             std::string* err);
bool ParseLatentCorrelations(const std::string& text, const std::string& name,
                             LatentCorrelations* out, std::string* err);
bool ReadLatentCorrelations(const std::string& path, LatentCorrelations* out, std::string* err);
// The CSV text of `c` (pairs in station order, four decimals).
std::string FormatLatentCorrelations(const LatentCorrelations& c);

}  // namespace vork::multisite

#endif  // VORK_TOOLS_MULTISITE_LATENT_FILE_H_
