#include "simulation/daily_output.h"

#include "common/daily_record.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

void WriteDailyRecord() {
  static const Layout kDaily(daily::kRecordLayout);
  const int32_t date[] = {CUR_YEAR, CUR_MONTH, CUR_DAY_OF_MONTH};
  const float values[] = {DAY_RAD,        DAY_TMAX,     DAY_TMIN,  VAR(4),           DAY_RH,
                          DAY_WIND_SPEED, DAY_WIND_DIR, DAY_TEMP3, DAY_RAD_SHORTFALL};
  WriteNumbers(KW(2), kDaily, date, values);
}

void WriteHeaderRecord() {
  static const Layout kHeader(daily::kHeaderRecordLayout);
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
