// Control and list files: the file list and the three lookups.
#include "driver/lists.h"

#include <cstdio>
#include <string>

#include "common/errors.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

namespace {

const Layout& EntryLayout() {
  static const Layout layout(R"L((1X,I4,1X,A12,2F8.0))L");
  return layout;
}

// The console line of a failed lookup, with the list it searched.
std::string LookupMessage(const char* what, int32_t number, const char* tail, int32_t unit) {
  return std::string(what) + std::to_string(number) + tail + " (unit " + std::to_string(unit) +
         ", file " + std::string(UnitFileName(unit)) + ")";
}

[[noreturn]] void LookupFailed(const char* what, int32_t number, const char* tail, int32_t unit) {
  throw RunError(LookupMessage(what, number, tail, unit));
}

// Finds the entry by number, or nearest to the site for 0.
bool Find(int32_t unit, int32_t number, Text<20>& name) {
  return number == 0 ? FindNearestEntry(unit, name) : FindEntryByNumber(unit, number, name);
}

// Blocks until a line (or the end of input) arrives on standard input.
void WaitForEnter() {
  static const Layout kPrompt(R"L((1X,A))L");
  Write(kConsoleUnit, kPrompt, {"PRESS ENTER TO END"});
  std::fflush(stdout);
  int c = 0;
  do {
    c = std::fgetc(stdin);
  } while (c != '\n' && c != EOF);
}

}  // namespace

void OpenListFiles() {
  static const Layout kFileList(R"L((10X,A20))L");
  Read(KR(5), kFileList, {SITE_LIST_NAME, WPM1_LIST_NAME, WIND_LIST_NAME});
  OpenInput(KR(4), SITE_LIST_NAME.view());
  OpenInput(KR(6), WPM1_LIST_NAME.view());
  OpenInput(KR(7), WIND_LIST_NAME.view());
}

bool FindEntryByNumber(int32_t unit, int32_t wanted, Text<20>& name) {
  for (;;) {
    int32_t number = 0;
    Text<20> entry;
    // Only the number and the name: the coordinates may hold anything.
    if (!TryRead(unit, EntryLayout(), {number, entry})) return false;
    if (number == wanted) {
      name = entry;
      RewindUnit(unit);
      return true;
    }
  }
}

bool FindNearestEntry(int32_t unit, Text<20>& name) {
  float best = 1.0E20f;
  bool found = false;
  for (;;) {
    int32_t number = 0;
    Text<20> entry;
    float lat = 0.0f;
    float lon = 0.0f;
    // A record that cannot be read ends the search quietly.
    if (!TryRead(unit, EntryLayout(), {number, entry, lat, lon})) break;
    float DY = lat - SITE_LATITUDE;
    float DX = lon - SITE_LONGITUDE;
    float D = DY * DY + DX * DX;
    if (!(D > best)) {  // equal distances: the later entry wins
      best = D;
      name = entry;
      found = true;
    }
  }
  RewindUnit(unit);
  return found;
}

void LookupSite(int32_t ISIT) {
  if (!FindEntryByNumber(KR(4), ISIT, SITE_FILE_NAME)) {
    LookupFailed("SITE NO = ", ISIT, " NOT IN SITE LIST FILE", KR(4));
  }
}

void LookupWpm1(int32_t IWP1) {
  // An empty nearest search fails too: reusing the previous station's file
  // would silently give this station another station's climate.
  if (!Find(KR(6), IWP1, WPM1_FILE_NAME)) {
    LookupFailed("WPM1 NO = ", IWP1, " NOT IN WPM1 LIST FILE", KR(6));
  }
}

void LookupWind(int32_t IWND) {
  static const Layout kNotFound(R"L((T10,A,I8,A))L");
  if (!Find(KR(7), IWND, WIND_FILE_NAME)) {
    Write(KW(1), kNotFound, {"WIND NO = ", IWND, "NOT IN MO WIND LIST FILE"});
    // The reason first: the prompt alone would leave the user guessing.
    std::string message = LookupMessage("WIND NO = ", IWND, " NOT IN MO WIND LIST FILE", KR(7));
    ReportErrorLine(message);
    WaitForEnter();
    throw RunError(message, true);
  }
}

}  // namespace vork
