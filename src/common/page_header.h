// Run clock and report page header.
#ifndef VORK_COMMON_PAGE_HEADER_H_
#define VORK_COMMON_PAGE_HEADER_H_

#include <cstdint>

namespace vork {

// Sets RUN_YEAR..START_SECOND from the local clock.
void ATIMER(int32_t flag);
// One page header on KW(1); flag != 0 also names the WPM1 and wind files.
void APAGE(int32_t flag);
// The general-information block after the first page header.
void WriteGeneralInformation();

}  // namespace vork

#endif  // VORK_COMMON_PAGE_HEADER_H_
