// Precipitation rows that make the program reproduce the observed months.
// The program drops every generated amount under 1 mm as a dry day and
// blends each day's parameters with the neighbouring month, so the observed
// statistics themselves would give it too few wet days and too little rain.
#ifndef VORK_TOOLS_STATS_CALIBRATION_H_
#define VORK_TOOLS_STATS_CALIBRATION_H_

#include <string>
#include <vector>

#include "monthly_stats.h"

namespace vork::stats {

// Rewrites st->rain, st->rain_skew, st->p_wet_dry and st->p_wet_wet so that
// a long simulation keeps, month by month, the observed number of wet days
// and the observed precipitation, with the observed chance of a wet day
// after a wet day as far as the blending of months allows (targets taken
// from the observed rows of *st). The skew is raised where the observed one
// would have the program generate amounts under 1 mm; the deviation stays.
// The probabilities always come out as the program keeps them
// (0 < P(W|D) < P(W|W) < 1). A month the program cannot follow within 5 %,
// and the assumptions made, go to *notes.
// REQUIRES: FormatStatsFile accepts *st.
void CalibrateRainfall(MonthlyStats* st, std::vector<std::string>* notes);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_CALIBRATION_H_
