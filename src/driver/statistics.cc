// Monthly statistics and wind files.
#include "driver/statistics.h"

#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

namespace {

const Layout& RowLayout() {
  static const Layout layout(kMonthlyRowLayout);
  return layout;
}

const Layout& SkipLayout() {
  static const Layout layout(R"L(())L");
  return layout;
}

// One row into RST(i, 1..12) or PRW(i, 1..12), whose months are not adjacent
// in storage.
template <int R>
void ReadRowOf(Array2<float, R, 12>& table, int32_t i) {
  F12 row;
  Read(KR(8), RowLayout(), {row});
  for (int32_t m = 1; m <= 12; ++m) table(i, m) = row(m);
}

}  // namespace

void OpenWpm1File() { OpenInput(KR(8), WPM1_FILE_NAME.view()); }

void ReadWpm1File() {
  OpenWpm1File();
  Read(KR(8), SkipLayout());
  Read(KR(8), SkipLayout());
  Read(KR(8), RowLayout(), {OBMX, OBMN, SDTMX, SDTMN});
  Read(KR(8), RowLayout(), {RMO});
  // The mean per wet day, RST(1, *), is derived later, not read.
  ReadRowOf(RST, 2);
  ReadRowOf(RST, 3);
  ReadRowOf(PRW, 1);
  ReadRowOf(PRW, 2);
  Read(KR(8), RowLayout(), {UAVM, WI, OBSL, RH, UAV0});
}

void OpenWindFile() {
  OpenInput(KR(9), WIND_FILE_NAME.view());
  Read(KR(9), SkipLayout());
  Read(KR(9), SkipLayout());
}

}  // namespace vork
