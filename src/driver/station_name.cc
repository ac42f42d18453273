// Station names: the check before any file is named after one, and the
// right-justification.
#include "driver/station_name.h"

#include <cstring>
#include <string>

#include "common/errors.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

void CheckStationName(const Text<20>& name) {
  std::string_view stem = name.Trimmed();
  const char* why = nullptr;
  if (stem.empty()) {
    why = "is empty";
  } else if (stem.find_first_not_of('.') == std::string_view::npos) {
    why = "is only dots";
  } else if (stem.find_first_of("/\\") != std::string_view::npos) {
    why = "holds a path separator";
  } else {
    for (char c : stem) {
      // Plain char may be signed, and a byte from 0x80 up would then compare as negative; the cast
      // keeps such bytes out of the control range, so non-ASCII names pass.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) why = "holds a control character";
    }
  }
  if (why == nullptr) return;
  throw RunError(UnitMessage("station name \"" + std::string(stem) + "\" " + why +
                                 ": output files must lie in the working directory",
                             KR(3)));
}

void RightJustify(Text<20>& name) {
  int32_t n = Text<20>::kLength;
  while (n > 0 && name.c[n - 1] == ' ') --n;
  int32_t shift = Text<20>::kLength - n;
  // A name that fills all 20 columns and an all-blank one stay as they are.
  if (shift == 0 || n == 0) return;
  // The ranges overlap once n exceeds shift, as when twelve characters move by 8, hence memmove.
  // The blanks must come second, since they overwrite the old start of the name.
  std::memmove(name.c + shift, name.c, static_cast<size_t>(n));
  std::memset(name.c, ' ', static_cast<size_t>(shift));
}

}  // namespace vork
