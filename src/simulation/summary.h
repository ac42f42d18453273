// The yearly tables and the summary page of the report.
#ifndef VORK_SIMULATION_SUMMARY_H_
#define VORK_SIMULATION_SUMMARY_H_

#include <cstdint>

namespace vork {

// SS = standard deviation from sum S, sum of squares SS, count N; IRET = 1
// (SS = 0) when N < 1.
void ASTDV(float& S, float& SS, float& N, int32_t& IRET);
// The yearly table of CUR_YEAR; a new page every fourth table (uses IPG).
void WriteYearTable(int32_t& IPG);
// The summary step and the summary page.
void WriteSummary();

}  // namespace vork

#endif  // VORK_SIMULATION_SUMMARY_H_
