// Parameter preparation: the steps of precipitation.cc, temperature_params.cc,
// heat_units.cc and input_table.cc in their one fixed order. The order is
// part of the result: the trial draws of stream IDG(3) and the shared scratch
// values (CUR_DAY_OF_YEAR, DAY_RAD_MAX) pass from step to step.
#include "params/prepare.h"

#include "common/page_header.h"
#include "common/parm.h"
#include "params/prepare_steps.h"

namespace vork {

void PrepareParameters() {
  APAGE(1);
  WriteWeatherDataHeading();
  // P5MX, the largest half-hour rain, is the maximum of a YWI-year record.
  const float XY2 = 0.5f / YWI;
  MarkObservedVariables();
  ClampWetDryCoefficient();
  float REXP = ChooseRainDistribution();

  for (int32_t m = 1; m <= 12; ++m) {
    SetMidMonthAstronomy(m);
    ConvertTemperatureExtremes(m);
    SetWetDryProbabilities(m);
    SetMeanRainPerWetDay(m);
    // Still this month's middle-day DAY_RAD_MAX from the astronomy above.
    EstimateRadiation(m);
    CalibrateRainAmount(m, REXP);
  }
  WriteCorrectionFactors();

  float BIG = ScanYearStatistics();
  float T3 = SetUnitsAndFactors(BIG);

  for (int32_t m = 1; m <= 12; ++m) {
    SetWetDayFraction(m);
    AddAnnualSums(m);
    SetRelativeHumidity(m);
    SetHalfHourParameters(m, XY2, T3);
  }
  SetAnnualMeans();

  WriteAnnualHeatUnits();
  WriteInputTable();
}

}  // namespace vork
