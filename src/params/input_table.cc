// The "-----AVE MO VALUES" table that closes the WEATHER DATA block: the
// monthly statistics as the generators start from them.
#include "common/layout.h"
#include "common/monthly_table.h"
#include "common/parm.h"
#include "common/units.h"
#include "params/prepare_steps.h"

namespace vork {

void WriteInputTable() {
  static const Layout kTitle(R"L((/,1X,"-----AVE MO VALUES"))L");
  // RST and PRW hold one month per column; a row takes one line of it.
  F12 row;
  auto rst_row = [&row](int32_t i) -> const float* {
    for (int32_t m = 1; m <= 12; ++m) row(m) = RST(i, m);
    return row.v;
  };
  auto prw_row = [&row](int32_t i) -> const float* {
    for (int32_t m = 1; m <= 12; ++m) row(m) = PRW(i, m);
    return row.v;
  };
  const Array1<float, 10>& A = ANNUAL_INPUT_VALUES;

  Write(KW(1), kTitle);
  WriteTableHeading(SIM_YEARS);
  WriteTableRow(RowForm::k13F2, HED(1).view(), OBMX.v, A(1));
  WriteTableRow(RowForm::k13F2, HED(2).view(), OBMN.v, A(2));
  WriteTableRow(RowForm::k12F2, HED(13).view(), SDTMX.v);
  WriteTableRow(RowForm::k12F2, HED(14).view(), SDTMN.v);
  WriteTableRow(RowForm::k13F1, HED(4).view(), RMO.v, A(3));
  WriteTableRow(RowForm::k12F2, "SDRF", rst_row(2));
  WriteTableRow(RowForm::k12F2, "SKRF", rst_row(3));
  WriteTableRow(RowForm::k12F3, "PW/D", prw_row(1));
  WriteTableRow(RowForm::k12F3, "PW/W", prw_row(2));
  WriteTableRow(RowForm::k13F2, HED(9).view(), UAVM.v, A(4));
  WriteTableRow(RowForm::k12F2, "P5MX", SM.v);
  WriteTableRow(RowForm::k13F2, HED(3).view(), OBSL.v, A(5));
  WriteTableRow(RowForm::k12F2, "RAMX", TSR.v);
  WriteTableRow(RowForm::k12F2, "HRLT", THRL.v);
  WriteTableRow(RowForm::k12F3, " TDP", RH.v);
  WriteTableRow(RowForm::k12F3, HED(12).view(), WI.v);
}

}  // namespace vork
