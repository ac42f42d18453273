// The library's draw hook: each station of the run takes its component of
// the group's vectors for the draws that carry the correlation between
// stations, matched by day and by their order within the day:
//   the occurrence draw (the first draw of the occurrence stream),
//   the first amount draw (on a wet day; a dry day draws none),
//   the first three residual draws (one generated day's residuals).
// Every other draw (a second residual triple of an observed day, the
// humidity, wind speed and direction, the half-hour fraction) comes from a
// source of the station's own, independent of the other stations' (their
// streams would be the same numbers at every station that keeps the
// built-in seeds).
#include "multisite/draw_hook.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "common/calendar.h"
#include "common/errors.h"
#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "driver/plan.h"
#include "driver/run_list.h"
#include "driver/statistics.h"
#include "generators/random.h"

namespace vork {

namespace {

enum Role : int8_t { kOwn = -1, kRoleOccurrence, kRoleAmount, kRoleResidual };
constexpr int32_t kRoleFirstSlot[3] = {multisite::kOccurrence, multisite::kAmount,
                                       multisite::kTmax};
constexpr int32_t kRoleSlots[3] = {1, 1, 3};

struct HookState {
  multisite::HookSetUp setup;
  multisite::GroupDraws draws;
  bool generated = false;
  multisite::GroupPeriod period;
  std::string period_station;
  std::vector<bool> used;
  // The running station.
  std::vector<float> u;  // its uniforms
  int8_t role_of_stream[11] = {};
  int64_t day = -1;
  int64_t days = 0;
  bool day_valid = false;
  int32_t count[3] = {};
  multisite::UniformSource own{0};
};

HookState& State() {
  static HookState state;
  return state;
}

std::string Trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string PeriodText(const multisite::GroupPeriod& p) {
  return std::to_string(p.years) + " years from " + std::to_string(p.first_year) +
         (p.leap_ignored ? ", leap years ignored" : ", leap years considered");
}

}  // namespace

namespace multisite {

void ArmDrawHook(HookSetUp setup) {
  HookState& s = State();
  s.used.assign(setup.latent.stations.size(), false);
  s.setup = std::move(setup);
}

std::vector<std::string> StationsNotRun() {
  const HookState& s = State();
  std::vector<std::string> out;
  for (size_t i = 0; i < s.used.size(); ++i) {
    if (!s.used[i]) out.push_back(s.setup.latent.stations[i]);
  }
  return out;
}

}  // namespace multisite

void DrawHookRunStart() {
  // Everything about the group that can refuse it, before any station
  // writes: every station of the run list in the file, its inputs found and
  // opened as its run opens them, one period; then the group's draws.
  HookState& s = State();
  const auto& stations = s.setup.latent.stations;
  std::set<std::string> observed;
  std::string first_name;
  multisite::GroupPeriod first;
  RunListEntry entry;
  while (ReadRunListEntry(&STATION_NAME, &entry)) {
    const std::string name = Trimmed(STATION_NAME.view());
    const std::string where = " (line " + std::to_string(entry.line) + " of the run list)";
    if (std::find(stations.begin(), stations.end(), name) == stations.end()) {
      throw RunError("station " + name + " has no latent correlations in " + s.setup.latent_path +
                     where +
                     ": every station of a multi-site run needs its row pairs there; nothing run");
    }
    OpenStationInputs(entry, &observed);
    // The WPM1 and wind files are read whole too: a fault in them found
    // while the station simulates would come after other stations' files.
    ReadWpm1File();
    OpenWindFile();
    static const Layout kWindRow(kMonthlyRowLayout);
    F12 row;
    for (int32_t k = 0; k < 17; ++k) Read(KR(9), kWindRow, {row});  // means, 16 sectors
    const multisite::GroupPeriod period{CUR_YEAR, SIM_YEARS, LeapSwitchValue(LEAP_SWITCH)};
    if (first_name.empty()) {
      first_name = name;
      first = period;
    } else if (period.first_year != first.first_year || period.years != first.years ||
               period.leap_ignored != first.leap_ignored) {
      throw RunError("station " + name + " simulates " + PeriodText(period) + ", station " +
                     first_name + " " + PeriodText(first) + where +
                     ": the stations of a multi-site run share one period (site file, control "
                     "record); nothing run");
    }
  }
  RewindUnit(KR(3));
  if (first_name.empty()) return;
  std::string err;
  if (!s.draws.Generate(s.setup.factors, stations.size(), s.setup.seed, first, &err)) {
    throw RunError(err);
  }
  s.generated = true;
  s.period = first;
  s.period_station = first_name;
}

void DrawHookStationStart() {
  HookState& s = State();
  const std::string name = Trimmed(STATION_NAME.view());
  const auto& stations = s.setup.latent.stations;
  const auto it = std::find(stations.begin(), stations.end(), name);
  if (it == stations.end()) {
    throw RunError("station " + name + " has no latent correlations in " +
                   s.setup.latent_path +
                   ": every station of a multi-site run needs its row pairs there");
  }
  const size_t i = static_cast<size_t>(it - stations.begin());
  const multisite::GroupPeriod period{CUR_YEAR, SIM_YEARS, LeapSwitchValue(LEAP_SWITCH)};
  std::string err;
  // Checked before the first station; the site file is read again here.
  if (!s.generated || period.first_year != s.period.first_year || period.years != s.period.years ||
             period.leap_ignored != s.period.leap_ignored) {
    throw RunError("station " + name + " simulates " + PeriodText(period) + ", station " +
                   s.period_station + " " + PeriodText(s.period) +
                   ": the stations of a multi-site run share one period (site file, control "
                   "record)");
  }
  if (!s.draws.Load(i, &s.u, &err)) throw RunError(err);
  s.used[i] = true;
  for (int8_t& r : s.role_of_stream) r = kOwn;
  s.role_of_stream[IDG(1)] = kRoleOccurrence;
  s.role_of_stream[IDG(3)] = kRoleAmount;
  s.role_of_stream[IDG(2)] = kRoleResidual;
  s.own = multisite::UniformSource(s.setup.seed, i);
  s.day = -1;
  s.days = static_cast<int64_t>(s.u.size() / multisite::kSlotCount);
  draw_hook_active = true;
}

float HookedDraw(int32_t j) {
  HookState& s = State();
  const int8_t role = s.role_of_stream[j];
  if (role == kOwn) return s.own.Next();
  const int64_t day = static_cast<int64_t>(CUR_YEAR - s.period.first_year) * multisite::kDaySlots +
                      CUR_DAY_OF_YEAR - 1;
  if (day != s.day) {
    s.day = day;
    s.day_valid = day >= 0 && day < s.days;
    s.count[0] = s.count[1] = s.count[2] = 0;
  }
  const int32_t k = s.count[role]++;
  if (!s.day_valid || k >= kRoleSlots[role]) return s.own.Next();
  return s.u[static_cast<size_t>(day) * multisite::kSlotCount + kRoleFirstSlot[role] + k];
}

}  // namespace vork
