#include "simulation/day_weather.h"

#include <algorithm>

#include "common/calendar.h"
#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "generators/humidity_wind.h"
#include "generators/rain.h"
#include "generators/temperature.h"

namespace vork {

void SetDayParameters(int32_t IDA, int32_t ND, int32_t& MOP) {
  int32_t IP15 = IDA + 15;
  AXMON(IP15, MOP);  // a day past the year's end gives January
  if (IP15 > ND) IP15 = IP15 - ND;
  float FMO2 = static_cast<float>(std::min(IP15 - NC(MOP), 30));
  float FMO1 = 30.0f - FMO2;
  int32_t I1 = MOP - 1;
  if (I1 == 0) I1 = 12;
  auto mix = [&](float x1, float x2) { return (FMO1 * x1 + FMO2 * x2) / 30.0f; };
  DAY_RAIN_MEAN = mix(RST(1, I1), RST(1, MOP));
  DAY_RAIN_STDEV = mix(RST(2, I1), RST(2, MOP));
  DAY_RAIN_SKEW = mix(RST(3, I1), RST(3, MOP));
  DAY_WET_PROB = mix(PRW(WET_DRY_STATE, I1), PRW(WET_DRY_STATE, MOP));
  DAY_TMAX_MEAN = mix(OBMX(I1), OBMX(MOP));
  DAY_TMIN_MEAN = mix(OBMN(I1), OBMN(MOP));
  DAY_HUMID_MEAN = mix(RH(I1), RH(MOP));
  DAY_TMAX_SDEV = mix(SDTMX(I1), SDTMX(MOP));
  DAY_TMIN_SDEV = mix(SDTMN(I1), SDTMN(MOP));
  DAY_RAD_MEAN = mix(OBSL(I1), OBSL(MOP));
}

namespace {

struct DayParameters {
  float rain_mean, rain_stdev, rain_skew, tmax_mean, tmin_mean, humid_mean, tmax_sdev, tmin_sdev,
      rad_mean;
  float wet_prob[2];  // by WET_DRY_STATE
  int32_t mop;
  bool known;
};
DayParameters day_parameters[2][367];  // by year length (365, 366) and day

}  // namespace

void ForgetDayParameters() {
  for (auto& year : day_parameters) {
    for (DayParameters& p : year) p.known = false;
  }
}

void LookUpDayParameters(int32_t IDA, int32_t ND, int32_t& MOP) {
  const int32_t state = WET_DRY_STATE;
  if (IDA < 1 || IDA > 366 || (ND != 365 && ND != 366) || (state != 1 && state != 2)) {
    SetDayParameters(IDA, ND, MOP);
    return;
  }
  DayParameters& p = day_parameters[ND - 365][IDA];
  if (!p.known) {
    int32_t mop = MOP;
    WET_DRY_STATE = 3 - state;
    SetDayParameters(IDA, ND, mop);
    p.wet_prob[2 - state] = DAY_WET_PROB;
    mop = MOP;
    WET_DRY_STATE = state;
    SetDayParameters(IDA, ND, mop);
    p.wet_prob[state - 1] = DAY_WET_PROB;
    p.rain_mean = DAY_RAIN_MEAN;
    p.rain_stdev = DAY_RAIN_STDEV;
    p.rain_skew = DAY_RAIN_SKEW;
    p.tmax_mean = DAY_TMAX_MEAN;
    p.tmin_mean = DAY_TMIN_MEAN;
    p.humid_mean = DAY_HUMID_MEAN;
    p.tmax_sdev = DAY_TMAX_SDEV;
    p.tmin_sdev = DAY_TMIN_SDEV;
    p.rad_mean = DAY_RAD_MEAN;
    p.mop = mop;
    p.known = true;
  }
  MOP = p.mop;
  DAY_RAIN_MEAN = p.rain_mean;
  DAY_RAIN_STDEV = p.rain_stdev;
  DAY_RAIN_SKEW = p.rain_skew;
  DAY_WET_PROB = p.wet_prob[state - 1];
  DAY_TMAX_MEAN = p.tmax_mean;
  DAY_TMIN_MEAN = p.tmin_mean;
  DAY_HUMID_MEAN = p.humid_mean;
  DAY_TMAX_SDEV = p.tmax_sdev;
  DAY_TMIN_SDEV = p.tmin_sdev;
  DAY_RAD_MEAN = p.rad_mean;
}

namespace {

// Shift of the maximum and scaling of the diurnal range, applied to every
// temperature pair that came from the generators.
void AdjustTemperatures() {
  float X1 = DAY_TMAX - DAY_TMIN;
  DAY_TMAX = DAY_TMAX + TMXF(CUR_MONTH);
  DAY_TMIN = DAY_TMAX - TMNF(CUR_MONTH) * X1;
}

// Reads the day's observed record; on failure announces the switch to
// generated weather. Returns whether a record was read.
bool ReadObservedDay() {
  static const Layout kObserved(kObservedDayValuesLayout);
  static const Layout kSwitchOver(R"L((/,T10,3I4,A,A))L");
  if (TryRead(KR(2), kObserved, {DAY_RAD, DAY_TMAX, DAY_TMIN, DAY_RAIN, DAY_RH, DAY_WIND_SPEED})) {
    return true;
  }
  OBSERVED_CODE = 0;
  Write(KW(1), kSwitchOver,
        {CUR_YEAR, CUR_MONTH, CUR_DAY_OF_MONTH, " RAIN, TEMP, RAD, WIND",
         " SPEED, & REL HUM ARE GENERATED"});
  return false;
}

}  // namespace

void GeneratedWeather() {
  WRWD(0);
  DAY_RAIN = DAY_RAIN * RNCF(CUR_MONTH);
  WGN();
  WTAIR();
  AdjustTemperatures();
  WSOLRA();
  WRLHUM();
  WNSPD();
}

void ObservedWeather() {
  if (!ReadObservedDay()) {
    GeneratedWeather();
    return;
  }
  DAY_RAD = DAY_RAD * RAD_UNIT_FACTOR;

  // Rainfall is always the file's: a negative value means "wet, amount
  // unknown", a huge one "nothing known".
  if (DAY_RAIN < 0.0f) {
    WRWD(1);
    ++MISSING_PRCP_DAYS;
  } else if (DAY_RAIN > 900.0f) {
    WRWD(0);
    ++MISSING_PRCP_DAYS;
  }
  DAY_RAIN = DAY_RAIN * RNCF(CUR_MONTH);

  // Each generator that runs is preceded by its own WGN call, so the number
  // of residual draws depends on what the file lacks.
  if (KGN(2) == 0 || DAY_TMAX <= DAY_TMIN) {
    WGN();
    WTAIR();
    AdjustTemperatures();
    if (KGN(2) == 1) ++MISSING_TEMP_DAYS;
  } else if (DAY_TMAX > 100.0f || DAY_TMIN > 100.0f) {
    WGN();
    WTAIX();  // replaces only the missing one of the pair
    AdjustTemperatures();
    ++MISSING_TEMP_DAYS;
  }

  if (DAY_RAD < 1.0E-5f || DAY_RAD > 900.0f || KGN(3) == 0) {
    WGN();
    WSOLRA();
  }

  // Out of the fraction range, or after the first such day, the file holds
  // dew points.
  if (DAY_RH < 0.0f || DAY_RH > 1.0f || DEWPOINT_INPUT > 0) {
    DAY_TAVG = 0.5f * (DAY_TMAX + DAY_TMIN);
    DAY_RH = std::min(0.99f, ASVP(DAY_RH + 273.0f) / ASVP(DAY_TAVG + 273.0f));
    DEWPOINT_INPUT = 1;
  } else if (DAY_RH < 1.0E-5f || KGN(5) == 0) {
    WGN();
    WRLHUM();
  }

  if (DAY_WIND_SPEED < 1.0E-5f || DAY_WIND_SPEED > 900.0f || KGN(4) == 0) WNSPD();
}

}  // namespace vork
