#include "common/calendar.h"

namespace vork {

namespace {

// Months outside 1..12 never come from the callers; clamping keeps a stray
// one inside NC instead of reading past it.
int32_t ClampMonth(int32_t month) { return month < 1 ? 1 : (month > 12 ? 12 : month); }

}  // namespace

void ALPYR(int32_t year, int32_t& shortfall, int32_t leap_switch) {
  shortfall = 1;
  if (IsLeapYear(year)) shortfall = leap_switch;
}

int32_t LeapSwitchValue(int32_t leap_switch) { return leap_switch > 0 ? 1 : 0; }

void ADAJ(const Array1<int32_t, 13>& table, int32_t& day_of_year, int32_t month, int32_t day,
          int32_t shortfall) {
  int32_t M = ClampMonth(month);
  day_of_year = table(M) + day;
  if (M > 2) day_of_year -= shortfall;
}

void AXMON(int32_t day_of_year, int32_t& month) {
  int32_t J = day_of_year;
  if (J <= NC(2)) {
    month = 1;
    return;
  }
  if (month > 12) {
    month = 1;
    return;
  }
  // A month below 1 would index before NC: search from January.
  if (month < 1) month = 1;
  for (;;) {
    int32_t E = NC(month + 1) - LEAP_SHORTFALL;
    if (J <= E) return;
    ++month;
    if (month > 12) {
      month = 1;
      return;
    }
  }
}

void AICL() {
  int32_t M = ClampMonth(CUR_MONTH);
  CUR_DAY_OF_MONTH = CUR_DAY_OF_YEAR - NC(M);
  if (M > 2) CUR_DAY_OF_MONTH += LEAP_SHORTFALL;
}

void AISPL(int32_t& number, int32_t& rest) {
  // The quotient as the single-precision truncation of N * 0.1.
  rest = static_cast<int32_t>(static_cast<float>(number) * 0.1f);
  number = number - 10 * rest;
}

}  // namespace vork
