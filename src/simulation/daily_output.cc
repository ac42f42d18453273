/*
 * Writes the daily records to KW(2) and the missing-day counts to KW(3), and tallies the days
 * whose record had a starred field. Both daily writers take StarredFieldCount before writing and
 * pass it to NoteStars, which compares it with the count afterwards. The tally is shared state
 * that lasts until ResetStarredDays clears it.
 */
#include "simulation/daily_output.h"

#include "common/daily_record.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

namespace {

StarredDays starred_days;

// Counts the day when writing its record starred a field.
void NoteStars(int64_t starred_before) {
  if (StarredFieldCount() == starred_before) return;
  // Several starred fields in one record still count as one day, and only the first such day
  // stores its date.
  if (starred_days.count++ == 0) {
    starred_days.year = CUR_YEAR;
    starred_days.month = CUR_MONTH;
    starred_days.day = CUR_DAY_OF_MONTH;
  }
}

}  // namespace

void WriteDailyRecord() {
  static const Layout kDaily(daily::kRecordLayout);
  const int32_t date[] = {CUR_YEAR, CUR_MONTH, CUR_DAY_OF_MONTH};
  // VAR(4) keeps the amount on snow days, when AccumulateDay has set DAY_RAIN to 0.
  const float values[] = {DAY_RAD,        DAY_TMAX,     DAY_TMIN,  VAR(4),           DAY_RH,
                          DAY_WIND_SPEED, DAY_WIND_DIR, DAY_TEMP3, DAY_RAD_SHORTFALL};
  const int64_t starred = StarredFieldCount();
  WriteNumbers(KW(2), kDaily, date, values);
  NoteStars(starred);
}

void WriteHeaderRecord() {
  static const Layout kHeader(daily::kHeaderRecordLayout);
  const int64_t starred = StarredFieldCount();
  Write(KW(2), kHeader,
        {CUR_YEAR, CUR_MONTH, CUR_DAY_OF_MONTH, DAY_RAD, DAY_TMAX, DAY_TMIN, VAR(4), DAY_RH,
         DAY_WIND_SPEED, DAY_WIND_DIR, DAY_TEMP3, DAY_RAD_SHORTFALL, STATION_NAME, SITE_LATITUDE,
         SITE_LONGITUDE, SITE_ELEVATION, RUN_YEAR, RUN_MONTH, RUN_DAY});
  NoteStars(starred);
}

void ResetStarredDays() { starred_days = StarredDays{}; }

const StarredDays& StarredDaysOfStation() { return starred_days; }

void WriteMissingRecord() {
  static const Layout kMissing(R"L((5X,"# MISSING DAYS--TEMP= ",I8,2X,"PRCP= ",I8))L");
  Write(KW(3), kMissing, {MISSING_TEMP_DAYS, MISSING_PRCP_DAYS});
}

}  // namespace vork
