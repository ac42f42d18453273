#include "simulation/summary.h"

#include <algorithm>
#include <cmath>

#include "common/layout.h"
#include "common/monthly_table.h"
#include "common/page_header.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

void ASTDV(float& S, float& SS, float& N, int32_t& IRET) {
  if (N < 1.0f) {
    SS = 0;
    IRET = 1;
    return;
  }
  IRET = 0;
  // One value has no deviation; a variance that rounding made negative is 0.
  // Either way the report shows 0, never a NaN.
  float D = N - 1.0f;
  if (D <= 0.0f) {
    SS = 0;
    return;
  }
  float V = (SS - (S * S) / N) / D;
  SS = V > 0.0f ? std::sqrt(V) : 0.0f;
}

void WriteYearTable(int32_t& IPG) {
  if (IPG % 4 == 0) {
    APAGE(1);
    IPG = 0;
  }
  WriteTableHeading(CUR_YEAR);
  IPG = IPG + 1;
  float row[12];
  for (int32_t J = 1; J <= std::min(TABLE_ROW_COUNT, 10); ++J) {
    const int32_t K = KA(J);
    for (int32_t M = 1; M <= 12; ++M) row[M - 1] = SMM(K, M);
    WriteTableRow(RowForm::k13F2, HED(K).view(), row, SMY(K));
  }
}

namespace {

// The wet-day amounts of month I: SMR2 becomes their standard deviation and
// SMR3 their skew coefficient, both 0 when fewer than three wet days make
// them meaningless (rather than the sums of squares and cubes).
void RainDeviationAndSkew(int32_t I) {
  float X1 = SRD(I);
  float XX = SMR(I);
  float X2 = XX * XX;
  float X3 = XX * X2;
  float X11 = X1 - 1.0f;
  float X4 = SMR2(I);
  if (X1 < 3.0f) {
    SMR2(I) = 0;
    SMR3(I) = 0;
    return;
  }
  int32_t JRT = 0;
  ASTDV(XX, SMR2(I), X1, JRT);
  float s = SMR2(I);
  float s3 = (s * s) * s;
  float den = ((X1 * X11) * (X1 - 2.0f)) * s3;
  // Equal amounts have s = 0 and no skew.
  SMR3(I) = den > 0.0f
                ? (((SMR3(I) * X1) * X1) - (((3.0f * X1) * XX) * X4) + (X3 + X3)) / den
                : 0.0f;
}

void WriteSummaryPage(float ADD) {
  static const Layout kTitle(R"L((/,1X,"____________________SUMMARY TABLE____________________"))L");
  static const Layout kExtremes(
      R"L((/,5X,"ANNUAL RAINFALL(MM)   MAX=",F6.0,3X,"MIN=",F6.0,3X,"STDV=",F5.0,/,5X,"DAILY RAINFALL (MM)   MAX=",F6.0,/,5X,"ANNUAL RAIN DAYS      MAX=",F6.0,3X,"MIN=",F6.0,3X,"STDV=",F5.0))L");
  APAGE(1);
  Write(KW(1), kTitle);
  Write(KW(1), kExtremes,
        {MAX_ANNUAL_RAIN, MIN_ANNUAL_RAIN, SUMSQ_ANNUAL_RAIN, MAX_DAILY_RAIN, MAX_ANNUAL_WET_DAYS,
         MIN_ANNUAL_WET_DAYS, SUMSQ_ANNUAL_WET_DAYS});
  WriteTableHeading(SIM_YEARS);
  WriteTableRow(RowForm::k13F2, HED(1).view(), STX.v, SM(1));
  WriteTableRow(RowForm::k13F2, HED(2).view(), STN.v, SM(2));
  WriteTableRow(RowForm::k12F2, HED(13).view(), STX2.v);
  WriteTableRow(RowForm::k12F2, HED(14).view(), STN2.v);
  WriteTableRow(RowForm::k13F2, HED(3).view(), TSR.v, SM(3));
  WriteTableRow(RowForm::k13F2, HED(4).view(), SMR.v, SM(4));
  WriteTableRow(RowForm::k12F2, "SDRF", SMR2.v);
  WriteTableRow(RowForm::k12F2, "SKRF", SMR3.v);
  WriteTableRow(RowForm::k13F2, HED(9).view(), SRD.v, SUM_ANNUAL_WET_DAYS);
  WriteTableRow(RowForm::k13F0, HED(8).view(), TEI.v, SM(8));
  WriteTableRow(RowForm::k13F2, HED(6).view(), TET.v, SM(6));
  WriteTableRow(RowForm::k13F2, HED(10).view(), SWD.v, ADD);
  WriteTableRow(RowForm::k12F2, HED(11).view(), THRL.v);
}

}  // namespace

void WriteSummary() {
  SIM_YEAR_INDEX = SIM_YEAR_INDEX - 1;  // now SIM_YEARS
  float XYR = static_cast<float>(SIM_YEAR_INDEX);
  // Without a simulated year every mean is 0, not 0 / 0.
  auto per_year = [XYR](float x) { return XYR > 0.0f ? x / XYR : 0.0f; };
  float ADD = 0;  // windy days of a mean year
  for (int32_t I = 1; I <= 12; ++I) {
    TSR(I) = per_year(TSR(I));
    TEI(I) = per_year(TEI(I));
    TET(I) = per_year(TET(I));
    SWD(I) = per_year(SWD(I));
    THRL(I) = per_year(THRL(I));
    ADD = ADD + SWD(I);

    float XX = SMR(I);
    float X1 = SRD(I);
    RainDeviationAndSkew(I);
    SMR(I) = per_year(XX);
    SRD(I) = per_year(X1);

    // A month never simulated keeps its zero sums as means.
    X1 = SMDT(I);
    int32_t JRT = 0;
    ASTDV(STX(I), STX2(I), X1, JRT);
    if (JRT > 0) continue;
    ASTDV(STN(I), STN2(I), X1, JRT);
    if (JRT > 0) continue;
    STX(I) = STX(I) / X1;
    STN(I) = STN(I) / X1;
  }

  if (SIM_YEARS > 1) {
    int32_t JRT = 0;
    ASTDV(SUM_ANNUAL_RAIN, SUMSQ_ANNUAL_RAIN, XYR, JRT);
    ASTDV(SUM_ANNUAL_WET_DAYS, SUMSQ_ANNUAL_WET_DAYS, XYR, JRT);
    SUM_ANNUAL_WET_DAYS = SUM_ANNUAL_WET_DAYS / XYR;
    for (int32_t K = 1; K <= 10; ++K) SM(K) = SM(K) / XYR;
  } else {
    // One year (or none) has no spread between years; its means are its own
    // year values, already in SM and SUM_ANNUAL_WET_DAYS.
    SUMSQ_ANNUAL_RAIN = 0;
    SUMSQ_ANNUAL_WET_DAYS = 0;
  }
  // No year reached 31 December: there is no minimum, show 0 rather than the
  // start values.
  if (MIN_ANNUAL_RAIN > MAX_ANNUAL_RAIN) {
    MIN_ANNUAL_RAIN = 0;
    MIN_ANNUAL_WET_DAYS = 0;
  }
  WriteSummaryPage(ADD);
}

}  // namespace vork
