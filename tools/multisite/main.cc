// vork-multisite: runs the stations of a working directory as one group
// whose weather is correlated across the stations, each station with its
// own generator and files.
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"
#include "driver/station_files.h"
#include "multisite/correlation_matrix.h"
#include "multisite/draw_hook.h"
#include "multisite/latent_file.h"

namespace {

using namespace vork::multisite;

void Usage(std::FILE* to) {
  std::fprintf(
      to,
      "usage: vork-multisite [--seed N] LATENT.csv\n"
      "\n"
      "Runs the stations of the working directory (VORKRUN.DAT and the files it\n"
      "names, as vork does) day by day as one group: the occurrence draw, the\n"
      "first amount draw and the three residual draws of a day are correlated\n"
      "across the stations as LATENT.csv says (written by vork-stats --multisite:\n"
      "month,variable,station_a,station_b,latent). Every station keeps its own\n"
      "climate and writes its own NAME.OUT, NAME.DLY and NAME.ERR. The stations\n"
      "share one period (years, first year, leap-year switch of the site files).\n"
      "Every station's inputs are read before any station runs, and the files\n"
      "of all the stations take their names together once the last is complete\n"
      "(until then, and after a failure, NAME.DLY.partial, ...).\n"
      "\n"
      "  --seed N   the group's seed, 0 to 2^64-1 (default 1): the same seed and\n"
      "             working directory give the same files\n"
      "  --help     show this text\n"
      "The user guide (section 5, Correlated stations): docs/user-guide.md of the\n"
      "source, installed as\n"
      "  %s\n",
      vork::GuidePath().c_str());
}

// The group in the order of the stations' names: the same correlations give
// the same draws in whatever order the rows come (a file sorted, or put
// together from several groups' files).
void SortStations(LatentCorrelations* c) {
  const size_t n = c->stations.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [c](size_t x, size_t y) { return c->stations[x] < c->stations[y]; });
  if (std::is_sorted(c->stations.begin(), c->stations.end())) return;
  for (auto& month : c->m) {
    for (Matrix& m : month) {
      Matrix sorted(n);
      for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) sorted(i, j) = m(order[i], order[j]);
      }
      m = std::move(sorted);
    }
  }
  std::vector<std::string> names(n);
  for (size_t i = 0; i < n; ++i) names[i] = std::move(c->stations[order[i]]);
  c->stations = std::move(names);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vork-multisite: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--seed") {
      if (i + 1 >= argc) {
        Usage(stderr);
        return 2;
      }
      const std::string v = argv[++i];
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (ec != std::errc() || p != v.data() + v.size()) {
        std::fprintf(stderr, "vork-multisite: --seed needs a whole number from 0 to 2^64-1, not %s\n",
                     v.c_str());
        return 2;
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vork-multisite: unknown option %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
    if (!path.empty()) {
      Usage(stderr);
      return 2;
    }
    path = arg;
  }
  if (path.empty()) {
    Usage(stderr);
    return 2;
  }
  HookSetUp setup;
  std::string err;
  if (!ReadLatentCorrelations(path, &setup.latent, &err)) return Fail(err);
  SortStations(&setup.latent);
  // The run writes only files of the stations of LATENT.csv: none of them
  // may be LATENT.csv itself.
  struct stat input;
  if (stat(path.c_str(), &input) == 0) {
    for (const std::string& name : setup.latent.stations) {
      for (const std::string& output : vork::StationFileNames(name)) {
        for (const std::string& file : {output, output + ".partial"}) {
          struct stat st;
          if (stat(file.c_str(), &st) == 0 && st.st_dev == input.st_dev &&
              st.st_ino == input.st_ino) {
            return Fail(path + " is an input and the output " + file + " of station " + name +
                        ": give it another name");
          }
        }
      }
    }
  }
  if (setup.latent.absent > 0) {
    // A pair without a row is independent, as a file cut short would make it.
    std::fprintf(stderr,
                 "vork-multisite: note: %s has no row for %zu pair(s) of a month and variable, "
                 "taken as independent (the first: %s)\n",
                 path.c_str(), setup.latent.absent, setup.latent.first_absent.c_str());
  }
  for (int month = 1; month <= 12; ++month) {
    for (int s = 0; s < kSlotCount; ++s) {
      if (!Cholesky(setup.latent.m[month - 1][s], &setup.factors[month - 1][s])) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "the %s correlations of month %d are not positive definite (smallest "
                      "eigenvalue %.4f)",
                      kSlotNames[s], month, MinEigenvalue(setup.latent.m[month - 1][s]));
        return Fail(path + ": " + buf +
                    "; vork-stats --multisite writes the nearest matrix that is");
      }
    }
  }
  // Only the factors are needed from here: a group of 1000 stations holds
  // 480 MB of matrices.
  for (auto& month : setup.latent.m) {
    for (Matrix& m : month) m = Matrix();
  }
  setup.latent_path = path;
  setup.seed = seed;
  ArmDrawHook(std::move(setup));
  const int status = vork::RunMain();
  const std::vector<std::string> idle = StationsNotRun();
  if (status == 0 && !idle.empty()) {
    // One line: a group file may name many more stations than a run takes.
    std::string names;
    for (size_t i = 0; i < idle.size() && i < 10; ++i) names += (i ? ", " : "") + idle[i];
    if (idle.size() > 10) names += ", ...";
    std::fprintf(stderr, "vork-multisite: note: %zu station(s) of %s not in the run list: %s\n",
                 idle.size(), path.c_str(), names.c_str());
  }
  return status;
}
