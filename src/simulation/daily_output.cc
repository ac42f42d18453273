#include "simulation/daily_output.h"

#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

void WriteDailyRecord() {
  static const Layout kDaily(R"L((2X,3I4,1X,9F6.2))L");
  Write(KW(2), kDaily,
        {CUR_YEAR, CUR_MONTH, CUR_DAY_OF_MONTH, DAY_RAD, DAY_TMAX, DAY_TMIN, VAR(4), DAY_RH,
         DAY_WIND_SPEED, DAY_WIND_DIR, DAY_TEMP3, DAY_RAD_SHORTFALL});
}

// The same nine values one column earlier, as an observed record holds them,
// with the station's identity and the run date to the right.
void WriteHeaderRecord() {
  static const Layout kHeader(
      R"L((2X,3I4,3F6.2,F6.0,5F6.2,T80,A20,2X,"LAT=",F7.2,2X,"LONG=",F7.2,2X,"ELEV=",F7.1," m",2X,"Y-M-D",2X,3I5))L");
  Write(KW(2), kHeader,
        {CUR_YEAR, CUR_MONTH, CUR_DAY_OF_MONTH, DAY_RAD, DAY_TMAX, DAY_TMIN, VAR(4), DAY_RH,
         DAY_WIND_SPEED, DAY_WIND_DIR, DAY_TEMP3, DAY_RAD_SHORTFALL, STATION_NAME, SITE_LATITUDE,
         SITE_LONGITUDE, SITE_ELEVATION, RUN_YEAR, RUN_MONTH, RUN_DAY});
}

void WriteMissingRecord() {
  static const Layout kMissing(R"L((5X,"# MISSING DAYS--TEMP= ",I8,2X,"PRCP= ",I8))L");
  Write(KW(3), kMissing, {MISSING_TEMP_DAYS, MISSING_PRCP_DAYS});
}

}  // namespace vork
