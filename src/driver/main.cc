// vork: runs every station of the run list in the working directory.
#include "driver/options.h"
#include "driver/plan.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  int status = vork::HandleOptions(argc, argv);
  if (status == vork::kPlan) return vork::PrintPlan();
  return status == vork::kRun ? vork::RunMain() : status;
}
