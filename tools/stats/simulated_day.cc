/*
 * Turns one line of the daily file into a SimulatedDay, choosing the layout by the line's length
 * and patching an overflowed precipitation field before the fixed-column read.
 */
#include "simulated_day.h"

#include <string>

#include "common/layout.h"
#include "common/text_records.h"

namespace vork::stats {

bool ReadSimulatedDay(std::string_view line, int32_t n, SimulatedDay* out) {
  static const Layout kDaily(daily::kRecordLayout);
  static const Layout kHeader(daily::kHeaderRecordLayout);
  *out = SimulatedDay{};
  const bool header = line.size() > daily::kRecordLength;
  const size_t prcp_column = (header ? daily::kHeaderPrcpColumn : daily::kPrcpColumn) - 1;
  std::string lifted;
  // The replacement is six characters wide too, so later columns stay in place. The view then
  // points into lifted, which must outlive the read.
  if (line.size() >= prcp_column + 6 && line.compare(prcp_column, 6, "******") == 0) {
    lifted = line;
    lifted.replace(prcp_column, 6, "1000.0");
    line = lifted;
    out->overflow = true;
  }
  // Targets for header fields that SimulatedDay does not keep; their values are dropped.
  int32_t ry = 0, rm = 0, rd = 0;
  float lat = 0, lon = 0, elev = 0;
  char station[20];
  TextRecords src = TextRecords::OneRecord(line, n);
  ReadError re;
  const auto values = In(out->v, daily::kValueCount);
  const bool ok = header ? kHeader.Read(&src, {out->year, out->month, out->day, values,
                                               In(station, 20), lat, lon, elev, ry, rm, rd},
                                        &re)
                         : kDaily.Read(&src, {out->year, out->month, out->day, values}, &re);
  return ok && out->month >= 1 && out->month <= 12;
}

}  // namespace vork::stats
