// The report's monthly table form, shared by every table of the report.
#include "common/monthly_table.h"

#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

// Month names stand 9 columns apart to match the F9 fields of the rows: JAN is in columns 11-13,
// above the first value in 6-14, and YR in 119-121, above the thirteenth in 114-122.
void WriteTableHeading(int32_t N) {
  static const Layout kHeading(
      R"L((59X,I4,/,T11,"JAN",6X,"FEB",6X,"MAR",6X,"APR",6X,"MAY",6X,"JUN",6X,"JUL",6X,"AUG",6X,"SEP",6X,"OCT",6X,"NOV",6X,"DEC",6X," YR"))L");
  Write(KW(1), kHeading, {N});
}

// months must point to at least twelve floats, and each case must pass as many values as its
// layout has fields.
void WriteTableRow(RowForm form, std::string_view label, const float* months, float annual) {
  static const Layout k13F2(R"L((1X,A4,13F9.2,2X,A4))L");
  static const Layout k13F1(R"L((1X,A4,13F9.1,2X,A4))L");
  static const Layout k13F0(R"L((1X,A4,13F9.0,2X,A4))L");
  // 11X covers the absent annual field (9) and the usual 2X, so the closing label stays in columns
  // 125-128.
  static const Layout k12F2(R"L((1X,A4,12F9.2,11X,A4))L");
  static const Layout k12F3(R"L((1X,A4,12F9.3,11X,A4))L");
  switch (form) {
    case RowForm::k13F2:
      Write(KW(1), k13F2, {label, Out(months, 12), annual, label});
      return;
    case RowForm::k13F1:
      Write(KW(1), k13F1, {label, Out(months, 12), annual, label});
      return;
    case RowForm::k13F0:
      Write(KW(1), k13F0, {label, Out(months, 12), annual, label});
      return;
    case RowForm::k12F2:
      Write(KW(1), k12F2, {label, Out(months, 12), label});
      return;
    case RowForm::k12F3:
      Write(KW(1), k12F3, {label, Out(months, 12), label});
      return;
  }
}

}  // namespace vork
