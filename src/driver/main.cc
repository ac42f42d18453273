// vork: runs every station of the run list in the working directory.
#include "driver/run.h"

int main() { return vork::RunMain(); }
