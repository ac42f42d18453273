// The steps of parameter preparation, one routine each, called in their
// fixed order by PrepareParameters (prepare.cc). They work on the shared
// state; m is the month 1..12. Report lines go to KW(1), repair lines to
// KW(3).
#ifndef VORK_PARAMS_PREPARE_STEPS_H_
#define VORK_PARAMS_PREPARE_STEPS_H_

#include <cstdint>

namespace vork {

// ---- precipitation.cc ------------------------------------------------------
// XM(m): days of month m in the 366-day table NC, as a real.
float MonthLength(int32_t m);
// Block heading and record-period line.
void WriteWeatherDataHeading();
// KGN(1..5) from the digits of OBSERVED_CODE (units digit first, at most
// four, a 0 ends them), and the status line naming the observed variables.
// A digit 6..9 names nothing and is skipped.
void MarkObservedVariables();
// BTA outside 0.3..0.95 becomes 0.75; writes the coefficient line.
void ClampWetDryCoefficient();
// Sets RAIN_DIST_EXPONENTIAL from RST(2..3, m); in exponential mode clamps
// EXPK, writes the two .ERR lines and calibrates on 10000 draws of stream
// IDG(3). Returns REXP (1 in skewed-normal mode, where it is unused).
float ChooseRainDistribution();
// PRW(1..2, m) kept with UAVM(m) derived from them, or rebuilt from
// UAVM(m) and BTA with the two .ERR lines.
void SetWetDryProbabilities(int32_t m);
// RST(1,m) = RMO(m) / (UAVM(m) + 0.01).
void SetMeanRainPerWetDay(int32_t m);
// Draws RAIN_CARRY_UNIFORM, then PCF(m) (and, exponential, RST(1,m) *= REXP)
// from 1000 trial amounts on stream IDG(3) in skewed-normal mode.
void CalibrateRainAmount(int32_t m, float REXP);
// The unlabelled line of the twelve PCF values.
void WriteCorrectionFactors();
// WFT(m) = UAVM(m) / XM(m).
void SetWetDayFraction(int32_t m);
// WI(m) becomes the half-hour fraction ALPH (clamped to 0.1..0.95) and SM(m)
// the largest half-hour rainfall P5MX. Reads EXTM, APM, XY2 and T3.
void SetHalfHourParameters(int32_t m, float XY2, float T3);

// ---- temperature_params.cc -------------------------------------------------
// TSR(m), THRL(m): WHLRMX at the month's middle day (sets CUR_DAY_OF_YEAR).
void SetMidMonthAstronomy(int32_t m);
// SDTMX(m), SDTMN(m) given as extremes (more than 10 apart) become
// deviations.
void ConvertTemperatureExtremes(int32_t m);
// A missing OBSL(m) estimated from DAY_RAD_MAX and the temperature range.
void EstimateRadiation(int32_t m);
// TAV, EXTM, UPRH, DAY_TMIN, the sum of OBMX in ANNUAL_INPUT_VALUES(1).
// Returns BIG, the largest OBSL.
float ScanYearStatistics();
// RAD_UNIT_FACTOR from BIG, the mean of OBMX. Returns T3.
float SetUnitsAndFactors(float BIG);
// Adds month m to ANNUAL_INPUT_VALUES(2..5); OBSL(m) to MJ/m2.
void AddAnnualSums(int32_t m);
// RH(m) from a dew point, estimated when missing, or kept; one .ERR line.
void SetRelativeHumidity(int32_t m);
// ANNUAL_INPUT_VALUES(2) and (5) from sums to means.
void SetAnnualMeans();

// ---- heat_units.cc ---------------------------------------------------------
// ANNUAL_HEAT_UNITS over days 1..365 and its report line.
void WriteAnnualHeatUnits();

// ---- input_table.cc --------------------------------------------------------
// The table of the average monthly values as the generators will use them.
void WriteInputTable();

}  // namespace vork

#endif  // VORK_PARAMS_PREPARE_STEPS_H_
