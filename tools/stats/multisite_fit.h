// The multi-site fit: from the pairwise statistics of the stations' records
// and each station's calibrated wet-draw probabilities, the latent
// correlations of the draws that vork-multisite correlates, month by month,
// each matrix made positive definite.
#ifndef VORK_TOOLS_STATS_MULTISITE_FIT_H_
#define VORK_TOOLS_STATS_MULTISITE_FIT_H_

#include <array>
#include <string>
#include <vector>

#include "multisite/latent_file.h"
#include "multisite_stats.h"

namespace vork::stats {

// P(Z1 > a, Z2 > b) for standard normals of correlation rho.
double BivariateUpper(double a, double b, double rho);

// The correlation of two stations' chained Box-Muller deviates whose
// uniforms have latent correlation rho (-1 to 1, the uniforms as
// vork-multisite makes them of its normals): the product of its two
// factors, the radius's (from the carried uniform) and the cosine's (from
// the new). The radius's depends also on the correlation rho_half of the
// normals that pick the carried uniforms' halves.
double RadiusFactor(double rho, double rho_half);
double CosineFactor(double rho);

// The correlation of two stations' normal scores of their amounts (each
// station's wet days ranked alone) on the days wet at both, when the
// amounts' normal deviates have correlation c and each keeps the share k
// of its draws, those above its threshold.
double KeptScoreCorrelation(double c, double ka, double kb);

// The long-run probability that both stations have a wet day, for wet-draw
// probabilities p[state] (0 after a dry day, 1 after a wet one), kept
// shares k (the wet draws of at least 1 mm), latent correlation rho of
// the occurrence draws and correlation kept_rho of the two amounts' normal
// deviates (both are kept when both deviates are above their quantiles).
double JointWetProbability(const double pa[2], double ka, const double pb[2], double kb,
                           double rho, double kept_rho = 0.0);

// The cross-station correlations of the residuals of maximum, minimum
// temperature and radiation when the day's three residual draws have latent
// correlations rho.
void ResidualCorrelations(const double rho[3], double t[3]);
// The rho (each -1 to 1) whose residual correlations come nearest to target,
// by least squares.
void FitResidualDraws(const double target[3], double rho[3]);

struct StationDrawProbabilities {
  double p_wet_dry[12] = {}, p_wet_wet[12] = {};  // rows PW/D and PW/W of its WPM1 file
  // The program's days, over the four-year leap cycle: the chance of a wet
  // draw after a dry and after a wet day (the months' rows blended day by
  // day) and the chance k that a wet draw reaches the wet-day threshold.
  // Empty where the file's rows are not ones the program keeps as written;
  // the fit then takes the months' rows and kept shares as they stand.
  std::vector<double> after_dry, after_wet, kept;
  std::vector<int> month;  // 1-12, of each day
};

// The day tables of *out from the rainfall rows of a WPM1 file text, as
// the program reads and prepares them. Drives the library's shared state.
void SetDayByDayRain(const std::string& wpm1_text, StationDrawProbabilities* out);

// The expected share of each calendar month's days wet at both stations
// ([r][0] January) over the day tables of two stations, for each latent
// correlation rhos[r] of the occurrence draws, with correlations
// kept_rho[month - 1] of the two amounts' normal deviates.
void DayByDayJointWet(const StationDrawProbabilities& a, const StationDrawProbabilities& b,
                      const std::vector<double>& rhos, const double kept_rho[12],
                      std::vector<std::array<double, 12>>* per_day);

// Reads rows PW/D and PW/W of a WPM1 file, and the day tables.
bool ReadDrawProbabilities(const std::string& path, StationDrawProbabilities* out,
                           std::string* err);

// What a refinement adds to a pair's targets in a month, from a run's miss.
struct TargetShift {
  double joint_wet = 0, amount = 0, anomaly[kPairVarCount] = {0, 0, 0};
};

// The fit. `shifts` (by PairIndex * 12 + month - 1) may be null. Notes
// (fallbacks, matrices moved) go to *notes.
multisite::LatentCorrelations FitLatentCorrelations(
    const std::vector<std::string>& names, const GroupStatistics& g,
    const std::vector<StationDrawProbabilities>& draws, const std::vector<TargetShift>* shifts,
    std::vector<std::string>* notes);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_MULTISITE_FIT_H_
