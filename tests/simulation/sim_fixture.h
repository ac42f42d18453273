// A small prepared station for driving BSIM directly: monthly parameters set
// as parameter preparation would leave them, seeds as the seed set-up leaves
// them, the three output units connected to files in a temporary directory.
#ifndef VORK_TESTS_SIMULATION_SIM_FIXTURE_H_
#define VORK_TESTS_SIMULATION_SIM_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "common/parm.h"
#include "common/units.h"
#include "generators/random.h"
#include "simulation/simulate.h"
#include "support/columns.h"
#include "support/scratch_dir.h"

namespace vork {
namespace testing_support {

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    PrepareStation();
  }
  void TearDown() override { CloseAllUnits(); }

  // Monthly parameters of a temperate station; every variable generated.
  void PrepareStation() {
    SetStationDefaults();
    static const float kTmax[12] = {5, 7, 11, 16, 21, 26, 29, 28, 24, 18, 11, 6};
    static const float kTmin[12] = {-5, -4, 0, 5, 10, 15, 18, 17, 13, 7, 1, -3};
    static const float kRad[12] = {6, 9, 13, 17, 21, 23, 24, 21, 16, 11, 7, 5};
    for (int32_t m = 1; m <= 12; ++m) {
      OBMX(m) = kTmax[m - 1];
      OBMN(m) = kTmin[m - 1];
      OBSL(m) = kRad[m - 1];
      SDTMX(m) = 4.0f;
      SDTMN(m) = 3.5f;
      RST(1, m) = 8.0f;
      RST(2, m) = 9.0f;
      RST(3, m) = 2.0f;
      PRW(1, m) = 0.25f;
      PRW(2, m) = 0.5f;
      WFT(m) = 0.25f / 0.75f;
      PCF(m) = 1.0f;
      RH(m) = 0.7f;
      WI(m) = 0.3f;
      UAVM(m) = 4.5f;
      for (int32_t J = 1; J <= 16; ++J) DIR(m, J) = static_cast<float>(J) / 16.0f;
    }
    RAIN_DIST_EXPONENTIAL = 0;
    EXPK = 1.3f;
    WIND_EXP_PARM = 0.5f;
    RAD_UNIT_FACTOR = 1.0f;
    SIN_LAT = 0.6428f;  // 40 degrees
    COS_LAT = 0.7660f;
    TAN_LAT = 0.8391f;
    DAY_RAD_MAX = 20.0f;
    STATION_NAME.Set("            STATION1");
    SITE_LATITUDE = 40.5f;
    SITE_LONGITUDE = -90.25f;
    SITE_ELEVATION = 210.0f;
    RUN_YEAR = 2024;
    RUN_MONTH = 3;
    RUN_DAY = 8;
    START_HOUR = 9;
    START_MINUTE = 5;
    START_SECOND = 3;
    OBSERVED_CODE = 0;
    LEAP_SWITCH = 0;

    // As the seed set-up leaves the streams without seed cycles.
    AINIX();
    RAIN_CARRY_UNIFORM = AUNIF(IDG(3));
    AUNIF(IDG(4));
    RESID_CARRY_UNIFORM = AUNIF(IDG(2));
    for (int32_t J = 1; J <= 9; ++J) IX0(J) = IX(J);

    OpenOutput(KW(1), dir_.File("S.OUT"));
    OpenOutput(KW(2), dir_.File("S.DLY"));
    OpenOutput(KW(3), dir_.File("S.ERR"));
  }

  // Calendar and start values as the driver sets them before BSIM.
  void Begin(int32_t year, int32_t month, int32_t day, int32_t years) {
    SIM_YEARS = years;
    CUR_YEAR = year;
    ALPYR(CUR_YEAR, LEAP_SHORTFALL, LeapSwitchValue(LEAP_SWITCH));
    AINLZ();
    SetUpBeginDate(month, day);
  }

  // An observed weather file, already positioned at its first record.
  void Observe(const std::string& text) {
    dir_.PutText("OBS.DAT", text);
    OpenInput(KR(2), dir_.File("OBS.DAT"));
    OBSERVED_CODE = 12345;
    for (int32_t k = 1; k <= 5; ++k) KGN(k) = 1;
  }

  // Flushes the three outputs so that they can be read.
  void Finish() {
    CloseUnit(KW(1));
    CloseUnit(KW(2));
    CloseUnit(KW(3));
  }
  std::vector<std::string> Out() const { return dir_.Lines("S.OUT"); }
  std::vector<std::string> Dly() const { return dir_.Lines("S.DLY"); }
  std::vector<std::string> Err() const { return dir_.Lines("S.ERR"); }

  testing_support::ScratchDir dir_;
};

}  // namespace testing_support
}  // namespace vork

#endif  // VORK_TESTS_SIMULATION_SIM_FIXTURE_H_
