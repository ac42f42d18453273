#include "driver/lists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/errors.h"
#include "common/parm.h"
#include "common/units.h"
#include "support/scratch_dir.h"

namespace vork {
namespace {

// One list record: number in columns 2-5, name from column 7, then the two
// F8.0 coordinates in columns 19-34 (the name is padded to 12 when shorter).
std::string Entry(int number, const std::string& name, const char* lat = "", const char* lon = "") {
  char buf[80];
  // Columns 1 and 6 are the literal blanks of the format. Coordinates are right-aligned, and empty
  // ones leave 16 blanks. A name over 12 characters is not cut but pushes the coordinates to the
  // right.
  std::snprintf(buf, sizeof buf, " %4d %-12s%8s%8s", number, name.c_str(), lat, lon);
  return buf;
}

class Lists : public ::testing::Test {
 protected:
  // The position is set after the defaults so that they cannot replace it. The distances in the
  // nearest-entry tests are counted from 45, -93.
  void SetUp() override {
    SetStationDefaults();
    SITE_LATITUDE = 45.0f;
    SITE_LONGITUDE = -93.0f;
  }
  void Open(int32_t unit, const std::vector<std::string>& lines) {
    dir_.Put("LIST.LST", lines);
    OpenInput(unit, "LIST.LST");
  }
  // The tests open files by bare name, so this directory must be the current one while they run.
  testing_support::EnteredScratchDir dir_;
};

TEST_F(Lists, ByNumberSkipsOthersAndTakesTheFirstMatch) {
  Open(KR(4), {Entry(3, "THREE.DAT"), Entry(7, "FIRST7.DAT"), Entry(7, "SECOND7.DAT")});
  Text<20> name;
  ASSERT_TRUE(FindEntryByNumber(KR(4), 7, name));
  EXPECT_EQ("FIRST7.DAT", name.Trimmed());
  EXPECT_EQ(20u, name.view().size());
  // Rewound after each success: an entry before the last match is found.
  ASSERT_TRUE(FindEntryByNumber(KR(4), 3, name));
  EXPECT_EQ("THREE.DAT", name.Trimmed());
  // The same number twice in a row: a search going on from the last match would see only the two
  // entries 7 and fail.
  ASSERT_TRUE(FindEntryByNumber(KR(4), 3, name));
  EXPECT_EQ("THREE.DAT", name.Trimmed());
}

TEST_F(Lists, ByNumberTakesTwelveColumnsAndIgnoresCoordinates) {
  // The coordinates are not read by number, so letters there do no harm.
  Open(KR(4), {" 0001 ABCDEFGHIJKLMNOPQRST   north    west"});
  Text<20> name;
  ASSERT_TRUE(FindEntryByNumber(KR(4), 1, name));
  // Columns 7-18 hold A to L. M to T lie in the coordinate columns and are dropped, and 8 blanks
  // fill the name to 20.
  EXPECT_EQ("ABCDEFGHIJKL        ", name.view());
}

TEST_F(Lists, ByNumberFailsAtTheEndOrAtABadRecord) {
  Open(KR(4), {Entry(1, "ONE.DAT"), " xx 2 TWO.DAT", Entry(2, "TWO.DAT")});
  Text<20> name;
  name.Set("UNCHANGED");
  // Columns 2-5 of the second record hold "xx 2", which is no number, so the search ends before
  // the good entry 2.
  EXPECT_FALSE(FindEntryByNumber(KR(4), 2, name));
  EXPECT_EQ("UNCHANGED", name.Trimmed());
  RewindUnit(KR(4));
  EXPECT_FALSE(FindEntryByNumber(KR(4), 9, name));
}

TEST_F(Lists, NearestTakesTheLastOfEqualDistances) {
  // D is the sum of the squared differences in degrees: FAR gives 15*15 + 13*13 = 394, EAST 2*2 =
  // 4.
  Open(KR(6),
       {
           Entry(1, "FAR.WP1", "30.", "-80."), Entry(2, "NORTH.WP1", "46.", "-93."),  // D = 1
           Entry(3, "SOUTH.WP1", "44.", "-93."),  // D = 1, later: wins
           Entry(4, "EAST.WP1", "45.", "-91."),   // D = 4
       });
  Text<20> name;
  ASSERT_TRUE(FindNearestEntry(KR(6), name));
  EXPECT_EQ("SOUTH.WP1", name.Trimmed());
  // F8.0 without a point is whole degrees; rewound, so the search repeats.
  Open(KR(6), {Entry(1, "A.WP1", "45", "-93"), Entry(2, "B.WP1", "4500", "-9300")});
  // Were "4500" taken as 45.00, B would tie with A and win as the later entry.
  ASSERT_TRUE(FindNearestEntry(KR(6), name));
  EXPECT_EQ("A.WP1", name.Trimmed());
}

TEST_F(Lists, NearestStopsQuietlyAtABadRecord) {
  Open(KR(6), {
                  Entry(1, "FAR.WP1", "10.", "10."),
                  Entry(2, "MID.WP1", "40.", "-90."),
                  " 00x3 BAD.WP1       45.     -93.",
                  Entry(4, "EXACT.WP1", "45.", "-93."),
              });
  Text<20> name;
  // Unlike a search by number, this one still succeeds with the best entry read so far: MID at 25
  // + 9 = 34. EXACT, at distance 0, lies behind the bad record and is not seen.
  ASSERT_TRUE(FindNearestEntry(KR(6), name));
  EXPECT_EQ("MID.WP1", name.Trimmed());
  // Rewound: a lookup by number after it starts at the top.
  ASSERT_TRUE(FindEntryByNumber(KR(6), 1, name));
  EXPECT_EQ("FAR.WP1", name.Trimmed());
}

TEST_F(Lists, NearestInAListWithoutAReadableRecordFails) {
  for (const auto& lines : {std::vector<std::string>{}, std::vector<std::string>{" abcd"}}) {
    Open(KR(6), lines);
    Text<20> name;
    name.Set("PREVIOUS.WP1");
    EXPECT_FALSE(FindNearestEntry(KR(6), name));
    EXPECT_EQ("PREVIOUS.WP1", name.Trimmed());
  }
}

// Successive stations look a list up in any order, by number and by
// position: each finds what a reading from the first record finds, however
// much of the list the earlier lookups read.
TEST_F(Lists, LookupsInAnyOrderFindWhatAReadingFromTheTopFinds) {
  Open(KR(6), {
                  Entry(4, "D4.WP1", "40.", "-90."),
                  Entry(2, "B2.WP1", "45.", "-93."),
                  Entry(9, "I9.WP1", "north", "west"),  // ends the nearest search only
                  Entry(2, "B2LATE.WP1", "45.", "-93."),
                  Entry(7, "G7.WP1", "45.", "-93."),
                  " xx8 BAD.WP1",  // ends every search
                  Entry(8, "H8.WP1", "45.", "-93."),
              });
  const struct {
    int32_t number;  // 0: the nearest to (lat, lon)
    float lat, lon;
    const char* want;  // "" when not found
  } steps[] = {
      {7, 0, 0, "G7.WP1"},       {4, 0, 0, "D4.WP1"},       {0, 45, -93, "B2.WP1"},
      {0, 40, -90, "D4.WP1"},    {2, 0, 0, "B2.WP1"},       {9, 0, 0, "I9.WP1"},
      {0, 41, -90, "D4.WP1"},    {8, 0, 0, ""},             {3, 0, 0, ""},
      {0, 45.1f, -93, "B2.WP1"}, {4, 0, 0, "D4.WP1"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "number " << s.number << " at " << s.lat << ", " << s.lon);
    SITE_LATITUDE = s.lat;
    SITE_LONGITUDE = s.lon;
    Text<20> name("UNCHANGED");
    const bool found =
        s.number == 0 ? FindNearestEntry(KR(6), name) : FindEntryByNumber(KR(6), s.number, name);
    EXPECT_EQ(*s.want != '\0', found);
    EXPECT_EQ(*s.want ? s.want : "UNCHANGED", name.Trimmed());
    RewindUnit(KR(6));
  }
  // Without a rewind after a failure a search reads on past the bad record,
  // as a read statement would, and sees only what follows it.
  Text<20> name;
  EXPECT_FALSE(FindEntryByNumber(KR(6), 8, name));
  ASSERT_TRUE(FindEntryByNumber(KR(6), 8, name));
  EXPECT_EQ("H8.WP1", name.Trimmed());
  EXPECT_FALSE(FindEntryByNumber(KR(6), 8, name));
  EXPECT_FALSE(FindEntryByNumber(KR(6), 4, name));
  RewindUnit(KR(6));
  EXPECT_FALSE(FindEntryByNumber(KR(6), 8, name));
  SITE_LATITUDE = 40.0f;
  SITE_LONGITUDE = -90.0f;
  ASSERT_TRUE(FindNearestEntry(KR(6), name));
  EXPECT_EQ("H8.WP1", name.Trimmed());
  // The record and line of an entry, for what else its columns hold.
  std::string_view record;
  int32_t line = 0;
  ASSERT_TRUE(FindEntryRecord(KR(6), 7, &record, &line));
  EXPECT_EQ(Entry(7, "G7.WP1", "45.", "-93."), record);
  EXPECT_EQ(5, line);
  EXPECT_FALSE(FindEntryRecord(KR(6), 8, &record, &line));
}

TEST_F(Lists, LookupsSetTheFileNames) {
  dir_.Put("S.LST", {Entry(5, "SITE5.DAT")});
  dir_.Put("W.LST", {Entry(2, "NEAR.WP1", "44.", "-92.")});
  OpenInput(KR(4), "S.LST");
  OpenInput(KR(6), "W.LST");
  // Neither SITE5.DAT nor NEAR.WP1 exists here: a name that starts in column 7 is accepted without
  // its file.
  LookupSite(5);
  // Number 0 asks for the entry nearest to the station's coordinates.
  LookupWpm1(0);
  EXPECT_EQ("SITE5.DAT", SITE_FILE_NAME.Trimmed());
  EXPECT_EQ("NEAR.WP1", WPM1_FILE_NAME.Trimmed());
  LookupWpm1(2);
  EXPECT_EQ("NEAR.WP1", WPM1_FILE_NAME.Trimmed());
}

TEST_F(Lists, FailedLookupsNameTheListUnitAndFile) {
  dir_.Put("SITES.LST", {Entry(5, "SITE5.DAT")});
  dir_.Put("WPM1.LST", {"not a record"});
  OpenInput(KR(4), "SITES.LST");
  OpenInput(KR(6), "WPM1.LST");
  struct {
    // Both lookups have this signature, so one table serves them. KR(4) and KR(6) appear in the
    // messages as units 14 and 16.
    void (*lookup)(int32_t);
    int32_t number;
    const char* want;
  } cases[] = {
      {LookupSite, 7, "SITE NO = 7 NOT IN SITE LIST FILE (unit 14, file SITES.LST)"},
      {LookupWpm1, 3,
       "WPM1 NO = 3 NOT IN WPM1 LIST FILE (unit 16, file WPM1.LST): line 1 cannot be read as an "
       "entry (number in columns 2-5, name in columns 7-18)"},
      {LookupWpm1, 0,
       "WPM1 NO = 0 NOT IN WPM1 LIST FILE (unit 16, file WPM1.LST): line 1 cannot be read as an "
       "entry (number in columns 2-5, name in columns 7-18)"},
  };
  for (const auto& c : cases) {
    try {
      c.lookup(c.number);
      ADD_FAILURE() << "no error for " << c.want;
    } catch (const RunError& e) {
      EXPECT_EQ(std::string(c.want), e.what());
    }
  }
}

// An entry visibly there but out of its columns: the message says which
// entry and which columns.
TEST_F(Lists, FailedLookupsSayWhichEntryIsOutOfItsColumns) {
  // In "  1 2 SITE.DAT" columns 2-5 hold " 1 2", and the blank between the digits is skipped,
  // giving 12. The last list has nothing like an entry 5, so its message ends after the file name.
  const struct {
    std::vector<std::string> list;
    int32_t number;
    const char* want;  // what follows "SITE NO = n NOT IN SITE LIST FILE (unit 14, file S.LST)"
  } cases[] = {
      {{Entry(2, "TWO.DAT"), "1 HARBOR.WP1 48.12 -123.43"},
       1,
       ": entry 1 on line 2 has its number outside columns 2-5 (name in columns 7-18)"},
      // Read as entry 12, not 1.
      {{"  1 2 SITE.DAT"},
       1,
       ": entry 1 on line 1 has its number outside columns 2-5 (name in columns 7-18)"},
      // An unreadable line ends the search before the entry.
      {{"# sites", Entry(3, "THREE.DAT")},
       3,
       ": line 1 cannot be read as an entry (number in columns 2-5, name in columns 7-18)"},
      {{Entry(2, "TWO.DAT")}, 5, ""},
  };
  for (const auto& c : cases) {
    dir_.Put("S.LST", c.list);
    OpenInput(KR(4), "S.LST");
    try {
      LookupSite(c.number);
      ADD_FAILURE() << "no error for " << c.want;
    } catch (const RunError& e) {
      EXPECT_EQ("SITE NO = " + std::to_string(c.number) +
                    " NOT IN SITE LIST FILE (unit 14, file S.LST)" + c.want,
                e.what());
    }
  }
  // The number in its columns, the name one column early: columns 7-18 name
  // no file.
  dir_.Put("S.LST", {"   1 HARBOR.DAT    48.12 -123.43"});
  OpenInput(KR(4), "S.LST");
  try {
    // Columns 2-5 hold "  1 ", so the entry is found. The error comes from the shifted name and
    // gives unit 11, that of the site file, not the list's 14.
    LookupSite(1);
    ADD_FAILURE() << "no error for a name out of its columns";
  } catch (const RunError& e) {
    EXPECT_EQ(std::string("file not found, unit 11, file ARBOR.DAT (read from columns 7-18 of "
                          "line 1 of S.LST, whose name does not start in column 7)"),
              e.what());
  }
  // Where that name is a file, it is used as before.
  dir_.Put("ARBOR.DAT", {});
  // The list is not opened again, so the entry must be found once more after the failed lookup.
  LookupSite(1);
  EXPECT_EQ("ARBOR.DAT", SITE_FILE_NAME.Trimmed());
}

TEST_F(Lists, FileListThatNamesNoFileSaysWhere) {
  // These two exist so that in the second case only WIND.LST is missing.
  dir_.Put("SITES.LST", {});
  dir_.Put("WPM1.LST", {});
  // In the first case the names start in column 1 and end before column 11, so the fault is put on
  // VORKFILE.DAT itself.
  const struct {
    std::vector<std::string> lines;
    const char* want;
  } cases[] = {
      {{"SITES.LST", "WPM1.LST", "WIND.LST"},
       "no file name in columns 11-30 of line 1 of VORKFILE.DAT, unit 15, file VORKFILE.DAT"},
      {{"SITES     SITES.LST", "WPM1      WPM1.LST", "WIND      WIND.LST"},
       "file not found, unit 17, file WIND.LST (named in columns 11-30 of line 3 of VORKFILE.DAT)"},
  };
  for (const auto& c : cases) {
    dir_.Put("VORKFILE.DAT", c.lines);
    OpenInput(KR(5), "VORKFILE.DAT");
    try {
      OpenListFiles();
      ADD_FAILURE() << "no error for " << c.want;
    } catch (const RunError& e) {
      EXPECT_EQ(std::string(c.want), e.what());
    }
  }
}

TEST_F(Lists, FileListNamesTheThreeLists) {
  dir_.Put("VORKFILE.DAT", {"SITE LIST SITES.LST", "WPM1 LIST WPM1.LST", "WIND LIST WIND.LST",
                            "more records are ignored"});
  dir_.Put("SITES.LST", {});
  dir_.Put("WPM1.LST", {});
  dir_.Put("WIND.LST", {});
  OpenInput(KR(5), "VORKFILE.DAT");
  OpenListFiles();
  EXPECT_EQ("SITES.LST", SITE_LIST_NAME.Trimmed());
  EXPECT_EQ("WPM1.LST", WPM1_LIST_NAME.Trimmed());
  // Asking the unit for its file name shows that the third list was also opened, not just read
  // from the record.
  EXPECT_EQ("WIND.LST", UnitFileName(KR(7)));
}

}  // namespace
}  // namespace vork
