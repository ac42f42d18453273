// The run list and the files opened before the first station.
#include "driver/run_list.h"

#include "common/parm.h"
#include "common/units.h"
#include "driver/lists.h"

namespace vork {

void OpenRunFiles() {
  for (int32_t k = 1; k <= 9; ++k) KR(k) = 10 + k;
  for (int32_t k = 1; k <= 3; ++k) KW(k) = 30 + k;
  OpenInput(KR(3), "VORKRUN.DAT");
  OpenInput(KR(5), "VORKFILE.DAT");
  OpenListFiles();
}

bool ReadRunListEntry(Text<20>* name, RunListEntry* entry) {
  ReadFreeForm(KR(3), {*name, entry->ISIT, entry->IWP1, entry->IWND},
               "the run list must end with a line whose site number is 0, e.g. END 0 0 0");
  entry->line = UnitRecordNumber(KR(3));
  return entry->ISIT != 0;
}

}  // namespace vork
