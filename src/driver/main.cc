// vork: runs every station of the run list in the working directory.
#include "driver/options.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  int status = vork::HandleOptions(argc, argv);
  return status == vork::kRun ? vork::RunMain() : status;
}
