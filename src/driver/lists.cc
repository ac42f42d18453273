// Control and list files: the file list and the three lookups.
#include "driver/lists.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/errors.h"
#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/text_records.h"
#include "common/units.h"

namespace vork {

namespace {

const Layout& EntryLayout() {
  static const Layout layout(kListEntryLayout);
  return layout;
}

// What the lookups have read of one list, kept while its unit stays
// connected to the same file: with it, each station's lookups cost no more
// than the entries they have not seen yet. Each kind of search reads the
// records in file order, each once, so a record that cannot be read is met
// by the same lookup that meets it reading from the first record, and ends
// the same searches.
struct ListCache {
  uint64_t connection = 0;  // UnitConnection of the list read
  // By number: the first entry of each number, up to the first record whose
  // number cannot be read (or the end), as FindEntryByNumber reads them.
  struct Numbered {
    Text<20> name;
    int32_t line;
    std::string_view record;  // in UnitText, which lasts as long
  };
  std::unordered_map<int32_t, Numbered> numbered;
  TextRecords numbered_next{std::string_view()};  // where that reading goes on
  bool numbered_to_end = false;
  // Nearest: the entries with their positions, up to the first record that
  // cannot be read whole, as FindNearestEntry reads them.
  struct Placed {
    float lat;
    float lon;
    Text<20> name;
  };
  std::vector<Placed> placed;
  bool placed_read = false;
};

// The cache of list `unit`, or nullptr when a reading would not start at its
// first record (a caller that positioned the unit, or no input connected).
ListCache* CacheFor(int32_t unit) {
  static std::map<int32_t, ListCache> caches;
  const uint64_t connection = UnitConnection(unit);
  if (connection == 0 || UnitRecordNumber(unit) != 0) return nullptr;
  ListCache& cache = caches[unit];
  if (cache.connection != connection) {
    cache = ListCache();
    cache.connection = connection;
    cache.numbered_next = TextRecords(UnitText(unit));
  }
  return &cache;
}

// The first entry numbered `wanted` before any record that cannot be read,
// or nullptr: reads on from where the last such search stopped.
const ListCache::Numbered* FindNumbered(ListCache& cache, int32_t wanted) {
  if (auto it = cache.numbered.find(wanted); it != cache.numbered.end()) return &it->second;
  std::string_view record;
  while (!cache.numbered_to_end && cache.numbered_next.NextRecord(&record)) {
    const int32_t line = cache.numbered_next.RecordNumber();
    TextRecords one = TextRecords::OneRecord(record, line);
    int32_t number = 0;
    Text<20> name;
    ReadError err;
    if (!EntryLayout().Read(&one, {number, name}, &err)) break;
    auto [it, added] = cache.numbered.try_emplace(number, ListCache::Numbered{name, line, record});
    if (added && number == wanted) return &it->second;
  }
  cache.numbered_to_end = true;
  return nullptr;
}

// The console line of a failed lookup, with the list it searched.
std::string LookupMessage(const char* what, int32_t number, const char* tail, int32_t unit) {
  return std::string(what) + std::to_string(number) + tail + " (unit " + std::to_string(unit) +
         ", file " + std::string(UnitFileName(unit)) + ")";
}

// The records of a list (their first 80 columns); leaves it rewound.
std::vector<std::string> Records(int32_t unit) {
  static const Layout kRecord(R"L((A80))L");
  std::vector<std::string> records;
  RewindUnit(unit);
  for (Text<80> text; TryRead(unit, kRecord, {text});) records.emplace_back(text.view());
  RewindUnit(unit);
  return records;
}

// A name found in columns 7-18 that names no file, from an entry whose
// column 6 is not blank: the name begins before its columns. Says so in the
// message of the open that would fail on `file_unit`.
void CheckNameColumns(int32_t list, const Text<20>& name, int32_t file_unit) {
  std::string file(name.view());
  while (!file.empty() && file.back() == ' ') file.pop_back();
  while (!file.empty() && file.front() == ' ') file.erase(0, 1);
  struct stat st;
  if (file.empty() || stat(file.c_str(), &st) == 0) return;
  const std::vector<std::string> records = Records(list);
  for (size_t line = 1; line <= records.size(); ++line) {
    const std::string& r = records[line - 1];
    if (r.size() < 7 || r[5] == ' ' || r.compare(6, 12, std::string(name.view()), 0, 12) != 0) {
      continue;
    }
    throw RunError("file not found, unit " + std::to_string(file_unit) + ", file " + file +
                   " (read from columns 7-18 of line " + std::to_string(line) + " of " +
                   std::string(UnitFileName(list)) +
                   ", whose name does not start in column 7)");
  }
}

// The first blank-separated word of a record as a number, if it is one.
bool FirstWordNumber(std::string_view record, int32_t* value) {
  size_t a = record.find_first_not_of(" \t");
  if (a == std::string_view::npos) return false;
  size_t b = record.find_first_of(" \t", a);
  std::string_view word = record.substr(a, b == std::string_view::npos ? b : b - a);
  if (word.empty() || word.size() > 9) return false;
  int32_t n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *value = n;
  return true;
}

// Why a list that visibly holds entries did not give one: the entry wanted
// with its number out of columns 2-5, or a record that cannot be read
// (which ends a search). "" when neither is seen. Leaves the list rewound.
std::string WhyNotFound(int32_t unit, int32_t wanted) {
  const std::vector<std::string> records = Records(unit);
  std::string why;
  size_t first_bad = 0;
  for (size_t line = 1; line <= records.size() && why.empty(); ++line) {
    int32_t number = 0;
    Text<20> name;
    const bool readable = TryRead(unit, EntryLayout(), {number, name});
    if (!readable && first_bad == 0) first_bad = line;
    int32_t first_word = 0;
    if (wanted > 0 && (!readable || number != wanted) &&
        FirstWordNumber(records[line - 1], &first_word) && first_word == wanted) {
      why = "entry " + std::to_string(wanted) + " on line " + std::to_string(line) +
            " has its number outside columns 2-5 (name in columns 7-18)";
    }
  }
  if (why.empty() && first_bad != 0) {
    why = "line " + std::to_string(first_bad) +
          " cannot be read as an entry (number in columns 2-5, name in columns 7-18)";
  }
  RewindUnit(unit);
  return why;
}

// The failure line of a lookup, with the reason when one is seen.
std::string FailureMessage(const char* what, int32_t number, const char* tail, int32_t unit) {
  std::string message = LookupMessage(what, number, tail, unit);
  std::string why = WhyNotFound(unit, number);
  if (!why.empty()) message += ": " + why;
  return message;
}

[[noreturn]] void LookupFailed(const char* what, int32_t number, const char* tail, int32_t unit) {
  throw RunError(FailureMessage(what, number, tail, unit));
}

// Finds the entry by number, or nearest to the site for 0.
bool FindByNumberOrNearest(int32_t unit, int32_t number, Text<20>& name) {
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

// Opens the list named on `line` of the file list, saying where the name
// was read when it names no file.
void OpenListFile(int32_t unit, const Text<20>& name, int32_t line) {
  const std::string where =
      "columns 11-30 of line " + std::to_string(line) + " of " + std::string(UnitFileName(KR(5)));
  std::string_view n = name.view();
  if (n.find_first_not_of(' ') == std::string_view::npos) {
    throw RunError(UnitMessage("no file name in " + where, KR(5)));
  }
  try {
    OpenInput(unit, n);
  } catch (const RunError& e) {
    throw RunError(std::string(e.what()) + " (named in " + where + ")");
  }
}

}  // namespace

void OpenListFiles() {
  static const Layout kFileList(kFileListLayout);
  Read(KR(5), kFileList, {SITE_LIST_NAME, WPM1_LIST_NAME, WIND_LIST_NAME});
  OpenListFile(KR(4), SITE_LIST_NAME, 1);
  OpenListFile(KR(6), WPM1_LIST_NAME, 2);
  OpenListFile(KR(7), WIND_LIST_NAME, 3);
}

bool FindEntryByNumber(int32_t unit, int32_t wanted, Text<20>& name) {
  if (ListCache* cache = CacheFor(unit)) {
    if (const ListCache::Numbered* entry = FindNumbered(*cache, wanted)) {
      name = entry->name;
      return true;
    }
    // Not there: the reading below fails too, and leaves the unit where
    // such a reading leaves it.
  }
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
  if (ListCache* cache = CacheFor(unit)) {
    if (!cache->placed_read) {
      const std::string_view text = UnitText(unit);
      TextRecords records(text);
      cache->placed.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
      for (;;) {
        ListCache::Placed p{0.0f, 0.0f, Text<20>()};
        int32_t number = 0;
        ReadError err;
        if (!EntryLayout().Read(&records, {number, p.name, p.lat, p.lon}, &err)) break;
        cache->placed.push_back(p);
      }
      cache->placed.shrink_to_fit();  // 28 bytes an entry, none spare
      cache->placed_read = true;
    }
    // The same distances, compared in the same order, as the reading below.
    const ListCache::Placed* chosen = nullptr;
    for (const ListCache::Placed& p : cache->placed) {
      float DY = p.lat - SITE_LATITUDE;
      float DX = p.lon - SITE_LONGITUDE;
      float D = DY * DY + DX * DX;
      if (!(D > best)) {
        best = D;
        chosen = &p;
      }
    }
    if (chosen) name = chosen->name;
    return chosen != nullptr;
  }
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

bool FindEntryRecord(int32_t unit, int32_t wanted, std::string_view* record, int32_t* line) {
  RewindUnit(unit);
  ListCache* cache = CacheFor(unit);
  if (!cache) {
    // Not connected for input: fails as a read would.
    TryRead(unit, EntryLayout());
    return false;
  }
  const ListCache::Numbered* entry = FindNumbered(*cache, wanted);
  if (!entry) return false;
  *record = entry->record;
  *line = entry->line;
  return true;
}

void LookupSite(int32_t ISIT) {
  if (!FindEntryByNumber(KR(4), ISIT, SITE_FILE_NAME)) {
    LookupFailed("SITE NO = ", ISIT, " NOT IN SITE LIST FILE", KR(4));
  }
  CheckNameColumns(KR(4), SITE_FILE_NAME, KR(1));
}

void LookupWpm1(int32_t IWP1) {
  // An empty nearest search fails too: reusing the previous station's file
  // would silently give this station another station's climate.
  if (!FindByNumberOrNearest(KR(6), IWP1, WPM1_FILE_NAME)) {
    LookupFailed("WPM1 NO = ", IWP1, " NOT IN WPM1 LIST FILE", KR(6));
  }
  CheckNameColumns(KR(6), WPM1_FILE_NAME, KR(8));
}

void LookupWind(int32_t IWND, WindLookup mode) {
  static const Layout kNotFound(R"L((T10,A,I8,A))L");
  if (!FindByNumberOrNearest(KR(7), IWND, WIND_FILE_NAME)) {
    if (mode == WindLookup::kQuiet) {
      LookupFailed("WIND NO = ", IWND, " NOT IN MO WIND LIST FILE", KR(7));
    }
    Write(KW(1), kNotFound, {"WIND NO = ", IWND, "NOT IN MO WIND LIST FILE"});
    // The reason first: the prompt alone would leave the user guessing.
    std::string message = FailureMessage("WIND NO = ", IWND, " NOT IN MO WIND LIST FILE", KR(7));
    ReportErrorLine(message);
    WaitForEnter();
    throw RunError(message, true);
  }
  CheckNameColumns(KR(7), WIND_FILE_NAME, KR(9));
}

}  // namespace vork
