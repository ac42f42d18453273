// vork-stats's model of the program is right only while it prepares the
// rain as parameter preparation does: the same wet-day fraction, mean per
// wet day and correction factor (or exponential calibration), bit for bit,
// on rows that lean on different branches (amounts near the 0.01 mm floor,
// heavy skew, wide and narrow deviations, the exponential mode).
#include <gtest/gtest.h>

#include <cstring>

#include "common/parm.h"
#include "params/prepare_steps.h"
#include "stats/rain_model.h"
#include "support/report_files.h"

namespace vork {
namespace {

using RainPreparation = testing_support::ReportFilesTest;

struct Case {
  const char* name;
  float mean_rain, sd, skew, pwd, pww;  // month 1; later months vary
};

constexpr Case kCases[] = {
    {"typical", 80.0f, 9.0f, 1.8f, 0.25f, 0.55f},
    {"near the floor", 0.6f, 0.4f, 0.3f, 0.05f, 0.2f},
    {"heavy skew", 150.0f, 30.0f, 4.5f, 0.4f, 0.7f},
    {"narrow", 40.0f, 0.5f, 0.05f, 0.3f, 0.9f},
    {"exponential", 60.0f, 0.0f, 1.0f, 0.2f, 0.5f},
};

stats::RainRows RowsOf(const Case& c) {
  stats::RainRows rows;
  for (int32_t m = 1; m <= 12; ++m) {
    const float k = 1.0f + 0.15f * static_cast<float>(m - 1);
    rows.rmo(m) = c.mean_rain * k;
    rows.sd(m) = c.sd * k;
    rows.skew(m) = c.skew * (2.0f - 0.08f * static_cast<float>(m - 1));
    rows.pwd(m) = c.pwd * (0.6f + 0.05f * static_cast<float>(m - 1));
    rows.pww(m) = c.pww + 0.02f * static_cast<float>(m % 5);
  }
  return rows;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(RainPreparation, EstimatorComputesWhatTheProgramDoes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const stats::RainRows rows = RowsOf(c);

    // The program: the rain steps of parameter preparation in their order.
    SetStationDefaults();
    AINIX();
    EXPK = 0.0f;
    for (int32_t m = 1; m <= 12; ++m) {
      RMO(m) = rows.rmo(m);
      RST(2, m) = rows.sd(m);
      RST(3, m) = rows.skew(m);
      PRW(1, m) = rows.pwd(m);
      PRW(2, m) = rows.pww(m);
    }
    const float REXP = ChooseRainDistribution();
    F12 pcf, mean, wft;
    for (int32_t m = 1; m <= 12; ++m) {
      SetWetDryProbabilities(m);
      SetMeanRainPerWetDay(m);
      CalibrateRainAmount(m, REXP);
      SetWetDayFraction(m);
      pcf(m) = PCF(m);
      mean(m) = RST(1, m);
      wft(m) = WFT(m);
    }
    const bool exponential = RAIN_DIST_EXPONENTIAL == 1;

    // The estimator, on the same rows.
    stats::RainSetUp setup;
    stats::PrepareRainSetUp(rows, &setup);
    stats::RainClimate climate;
    stats::ExpectedClimate(rows, setup, &climate);

    EXPECT_EQ(exponential, setup.exponential);
    if (exponential) {
      EXPECT_TRUE(SameBits(REXP, setup.REXP)) << REXP << " " << setup.REXP;
    }
    for (int32_t m = 1; m <= 12; ++m) {
      SCOPED_TRACE(m);
      EXPECT_TRUE(SameBits(pcf(m), PCF(m))) << pcf(m) << " " << PCF(m);
      EXPECT_TRUE(SameBits(mean(m), RST(1, m))) << mean(m) << " " << RST(1, m);
      EXPECT_TRUE(SameBits(wft(m), climate.WFT(m))) << wft(m) << " " << climate.WFT(m);
      if (!exponential) {
        EXPECT_NE(1.0f, pcf(m));  // a factor was computed
      }
    }
  }
}

}  // namespace
}  // namespace vork
