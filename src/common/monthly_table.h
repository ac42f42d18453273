// The report's monthly table form: one heading and five row layouts, used by
// every table of the report.
#ifndef VORK_COMMON_MONTHLY_TABLE_H_
#define VORK_COMMON_MONTHLY_TABLE_H_

#include <cstdint>
#include <string_view>

namespace vork {

enum class RowForm {
  k13F2,  // (1X,A4,13F9.2,2X,A4)
  k13F1,  // (1X,A4,13F9.1,2X,A4)
  k13F0,  // (1X,A4,13F9.0,2X,A4)
  k12F2,  // (1X,A4,12F9.2,11X,A4)
  k12F3,  // (1X,A4,12F9.3,11X,A4)
};

// Two heading records on KW(1), N in columns 60-63.
void WriteTableHeading(int32_t N);
// One row on KW(1): label, months[0..11], the annual value (ignored by the
// twelve-field forms), label.
void WriteTableRow(RowForm form, std::string_view label, const float* months, float annual = 0);

}  // namespace vork

#endif  // VORK_COMMON_MONTHLY_TABLE_H_
