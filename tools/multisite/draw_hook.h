// What vork-multisite gives the library's draw hook before the run.
#ifndef VORK_TOOLS_MULTISITE_DRAW_HOOK_H_
#define VORK_TOOLS_MULTISITE_DRAW_HOOK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "multisite/group_draws.h"
#include "multisite/latent_file.h"

namespace vork::multisite {

struct HookSetUp {
  std::string latent_path;  // for messages
  LatentCorrelations latent;
  std::vector<float> factors[12][kSlotCount];
  uint64_t seed = 1;
};

// Arms the hook for the run; RunMain then runs the working directory.
void ArmDrawHook(HookSetUp setup);
// The stations of the latent file that no station of the run list took.
std::vector<std::string> StationsNotRun();

}  // namespace vork::multisite

#endif  // VORK_TOOLS_MULTISITE_DRAW_HOOK_H_
