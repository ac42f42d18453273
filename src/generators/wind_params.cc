#include "generators/wind_params.h"

#include <cmath>

#include "common/input_records.h"
#include "common/layout.h"
#include "common/monthly_table.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

namespace {

const Layout& WindRowLayout() {
  static const Layout layout(kMonthlyRowLayout);
  return layout;
}

}  // namespace

void PrepareWind() {
  static const Layout kExponentLine(R"L((/,T10,"WIND SPEED MOD EXP POWER PARM = ",F6.2))L");

  Read(KR(9), WindRowLayout(), {UAVM});
  float SUM = 0.0f;
  for (int32_t I = 1; I <= 12; ++I) {
    if (UAVM(I) < 1.0E-10f) UAVM(I) = UAV0(I);
    SUM = SUM + UAVM(I);
  }
  float mean = SUM / 12.0f;
  // The report shows the means as used, before the rescaling below.
  WriteTableRow(RowForm::k13F2, HED(6).view(), UAVM.v, mean);
  Write(KW(1), kExponentLine, {WIND_EXP_PARM});

  for (int32_t J = 1; J <= 16; ++J) {
    Read(KR(9), WindRowLayout(), {In(DIR.Column(J), 12)});
    // A sector without a January value counts as missing in every month.
    if (!(DIR(1, J) > 0.0f)) {
      for (int32_t I = 1; I <= 12; ++I) DIR(I, J) = 1.0f;
    }
  }

  // Mean speed over the scale is the integral of (-ln x)^p; the same for
  // every month.
  float S = 1.0f;
  if (UAVM(1) > 0.0f) AEXINT(WIND_EXP_PARM, S);
  for (int32_t I = 1; I <= 12; ++I) {
    if (UAVM(1) > 0.0f) UAVM(I) = UAVM(I) / S;
    for (int32_t J = 2; J <= 16; ++J) DIR(I, J) = DIR(I, J) + DIR(I, J - 1);
    if (DIR(I, 16) == 0.0f) {
      // No usable distribution this month: equal weights, exactly what a
      // month of sixteen missing sectors gets.
      for (int32_t J = 1; J <= 16; ++J) DIR(I, J) = 1.0f;
      for (int32_t J = 2; J <= 16; ++J) DIR(I, J) = DIR(I, J) + DIR(I, J - 1);
    }
    for (int32_t J = 1; J <= 16; ++J) DIR(I, J) = DIR(I, J) / DIR(I, 16);
  }
}

void AEXINT(float P, float& S) {
  float X1 = 1.0f;
  float Y1 = 0.0f;
  float DX = 0.1f;
  S = 0.0f;
  // Trapezoids from 1 towards 0; the step halves once a strip gets large
  // (the integrand grows without bound at 0) or would reach 0.
  while (DX > 0.0001f) {
    float XY = 0.0f;
    while (XY < 0.1f) {
      float X2 = X1 - DX;
      if (X2 <= 0.0f) break;
      float Y2 = std::pow(0.0f - std::log(X2), P);
      XY = (Y2 + Y1) * DX;
      S = S + XY;
      X1 = X2;
      Y1 = Y2;
    }
    DX = DX * 0.5f;
  }
  S = S * 0.5f;
}

}  // namespace vork
