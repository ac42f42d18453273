// Positioning of the observed daily weather file at the begin date.
#include "driver/observed.h"

#include <string>

#include "common/calendar.h"
#include "common/errors.h"
#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

void WREAD() {
  static const Layout kFirst(kObservedDayLayout);
  static const Layout kNext(kObservedValuesLayout);
  static const Layout kExceeded(R"L((T10,A))L");
  Array1<float, 7> XTP;
  int32_t Y = 0;
  int32_t M = 0;
  int32_t D = 0;
  Read(KR(2), kFirst, {Y, M, D, XTP});
  if (Y * 10000 + M * 100 + D >= BEGIN_DATE_CODE) {
    RewindUnit(KR(2));
    return;
  }
  // The walk indexes the month table from the first record's month.
  if (M < 1) {
    throw RunError(
        UnitMessage("observed weather file starts with month " + std::to_string(M), KR(2)) +
        " (line 1)");
  }
  // Counts records, one per day; the dates after the first are not read.
  int32_t year = Y;
  int32_t month = M;
  int32_t day = D;
  for (;;) {
    int32_t S = 1;
    ALPYR(year, S, LeapSwitchValue(LEAP_SWITCH));
    for (; month <= 12; ++month) {
      int32_t length = TableMonthDays(month);
      if (month == 2) length -= S;
      while (day < length) {
        ++day;
        if (year * 10000 + month * 100 + day == BEGIN_DATE_CODE) return;
        if (!TryRead(KR(2), kNext, {XTP})) {
          Write(KW(1), kExceeded, {"START DATE EXCEEDS WEATHER FILE--WEATHER GENERATED"});
          OBSERVED_CODE = 0;
          return;
        }
      }
      day = 0;
    }
    month = 1;
    day = 0;  // also when a first month above 12 skipped the month loop
    ++year;
  }
}

}  // namespace vork
