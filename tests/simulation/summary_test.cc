#include "simulation/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/parm.h"
#include "sim_fixture.h"
#include "simulation/simulate.h"

namespace vork {
namespace {

using testing_support::Columns;
using testing_support::ColumnsValue;
using testing_support::SimTest;

TEST(ASTDV, StandardDeviationFromSums) {
  struct {
    float S, SS, N;
    float want;
    int32_t iret;
  } cases[] = {
      {6.0f, 14.0f, 3.0f, 1.0f, 0},   // 1, 2, 3
      {6.0f, 14.0f, 0.5f, 0.0f, 1},   // no values
      {6.0f, 14.0f, 0.0f, 0.0f, 1},
      {5.0f, 25.0f, 1.0f, 0.0f, 0},   // one value: no deviation, no division by zero
      {12.0f, 48.0f, 3.0f, 0.0f, 0},  // 4, 4, 4
      {0.3f, 0.03f, 3.0f, 0.0f, 0},   // 0.1 x 3: rounding must not give a NaN
  };
  for (const auto& c : cases) {
    float S = c.S, SS = c.SS, N = c.N;
    int32_t IRET = -1;
    ASTDV(S, SS, N, IRET);
    EXPECT_EQ(SS, c.want) << c.S << " " << c.SS << " " << c.N;
    EXPECT_EQ(IRET, c.iret) << c.S << " " << c.SS << " " << c.N;
    EXPECT_EQ(S, c.S);
  }
}

// Fields of a table row: month k = 1..12, 13 the annual column.
float Field(const std::string& row, int k) {
  return ColumnsValue(row, 6 + 9 * (k - 1), 14 + 9 * (k - 1));
}

class SummaryTest : public SimTest {
 protected:
  // The rows of the summary page by label.
  std::string SummaryRow(const char* label) {
    std::vector<std::string> out = Out();
    bool summary = false;
    for (const std::string& line : out) {
      if (line.find("SUMMARY TABLE") != std::string::npos) summary = true;
      if (summary && Columns(line, 1, 5) == label) return line;
    }
    ADD_FAILURE() << "no summary row " << label;
    return std::string(128, ' ');
  }
  // Rows of every yearly table with this label, in order.
  std::vector<std::string> YearRows(const char* label) {
    std::vector<std::string> rows;
    for (const std::string& line : Out()) {
      if (line.find("SUMMARY TABLE") != std::string::npos) break;
      if (Columns(line, 1, 5) == label) rows.push_back(line);
    }
    return rows;
  }
};

// Run sums set by hand: month 1 has the wet-day amounts 1, 2, 6; month 2 two
// wet days; month 3 one simulated day; month 4 three equal amounts.
TEST_F(SummaryTest, MonthStatisticsThatCannotBeFormedAreZero) {
  Begin(2001, 1, 1, 1);
  SIM_YEAR_INDEX = 2;
  SRD(1) = 3;
  SMR(1) = 9;
  SMR2(1) = 41;
  SMR3(1) = 225;
  SRD(2) = 2;
  SMR(2) = 5;
  SMR2(2) = 13;
  SMR3(2) = 35;
  SMDT(3) = 1;
  STX(3) = 12.5f;
  STX2(3) = 156.25f;
  STN(3) = 2.5f;
  STN2(3) = 6.25f;
  SRD(4) = 3;
  SMR(4) = 12;
  SMR2(4) = 48;
  SMR3(4) = 192;
  WriteSummary();
  EXPECT_EQ(SMR2(1), std::sqrt(7.0f));
  EXPECT_NEAR(SMR3(1), 1.4579f, 1.0E-4f);
  EXPECT_EQ(SMR2(2), 0.0f);
  EXPECT_EQ(SMR3(2), 0.0f);
  EXPECT_EQ(SMR(2), 5.0f);
  EXPECT_EQ(SRD(2), 2.0f);
  EXPECT_EQ(STX(3), 12.5f);
  EXPECT_EQ(STX2(3), 0.0f);
  EXPECT_EQ(STN(3), 2.5f);
  EXPECT_EQ(STN2(3), 0.0f);
  EXPECT_EQ(SMR2(4), 0.0f);
  EXPECT_EQ(SMR3(4), 0.0f);
  Finish();
  EXPECT_EQ(Columns(SummaryRow(" SDRF"), 1, 41), " SDRF     2.65     0.00     0.00     0.00");
  EXPECT_EQ(Columns(SummaryRow(" SKRF"), 1, 41), " SKRF     1.46     0.00     0.00     0.00");
}

TEST_F(SummaryTest, OneYearShowsNoSpreadAndTheYearsOwnMeans) {
  Begin(2001, 1, 1, 1);
  BSIM();
  float rain = SUM_ANNUAL_RAIN, wet = SUM_ANNUAL_WET_DAYS, max_daily = MAX_DAILY_RAIN;
  ASSERT_GT(wet, 0.0f);
  WriteSummary();
  Finish();
  std::vector<std::string> out = Out();
  size_t i = 0;
  while (i < out.size() && out[i].find("SUMMARY TABLE") == std::string::npos) ++i;
  ASSERT_LT(i + 4, out.size());
  EXPECT_EQ(out[i], " ____________________SUMMARY TABLE____________________");
  EXPECT_EQ(out[i + 1], "");
  // F6.0: printf's %5.0f and the point.
  auto f60 = [](float x) {
    char b[16];
    std::snprintf(b, sizeof b, "%5.0f.", x);
    return std::string(b);
  };
  EXPECT_EQ(out[i + 2], "     ANNUAL RAINFALL(MM)   MAX=" + f60(rain) + "   MIN=" + f60(rain) +
                            "   STDV=   0.");
  EXPECT_EQ(out[i + 3], "     DAILY RAINFALL (MM)   MAX=" + f60(max_daily));
  EXPECT_EQ(out[i + 4], "     ANNUAL RAIN DAYS      MAX=" + f60(wet) + "   MIN=" + f60(wet) +
                            "   STDV=   0.");
  EXPECT_EQ(Field(SummaryRow(" DAYP"), 13), wet);
  EXPECT_EQ(Field(SummaryRow(" PRCP"), 13), Field(YearRows(" PRCP")[0], 13));
  EXPECT_EQ(Field(SummaryRow("  TMX"), 13), Field(YearRows("  TMX")[0], 13));
}

TEST_F(SummaryTest, NoSimulatedYearGivesAPageOfZeros) {
  for (int32_t years : {0, -1}) {
    PrepareStation();
    Begin(2001, 1, 1, years);
    BSIM();
    WriteSummary();
    Finish();
    std::vector<std::string> out = Out();
    std::string all;
    for (const std::string& line : out) all += line + "\n";
    EXPECT_EQ(all.find("nan"), std::string::npos) << years;
    EXPECT_EQ(all.find('*'), std::string::npos) << years;
    EXPECT_NE(all.find("     ANNUAL RAINFALL(MM)   MAX=    0.   MIN=    0.   STDV=   0.\n"),
              std::string::npos);
    for (const char* label :
         {"  TMX", "  TMN", " SDMX", " PRCP", " SKRF", " DAYP", "   EI", " HRLT"}) {
      std::string row = SummaryRow(label);
      for (int k = 1; k <= 12; ++k) EXPECT_EQ(Field(row, k), 0.0f) << label << " " << k;
    }
  }
}

// Ten yearly tables, four to a page, each page begun by its header; then
// the summary page.
TEST_F(SummaryTest, TenYearsFillThreePagesBeforeTheSummary) {
  Begin(2001, 1, 1, 10);
  BSIM();
  WriteSummary();
  Finish();
  std::string seq;
  for (const std::string& line : Out()) {
    if (line == "1") seq += "P ";
    if (line.size() == 63 && Columns(line, 1, 59) == std::string(59, ' ')) {
      seq += Columns(line, 60, 63) + " ";
    }
    if (line.find("SUMMARY TABLE") != std::string::npos) seq += "S ";
  }
  EXPECT_EQ(seq,
            "P 2001 2002 2003 2004 P 2005 2006 2007 2008 P 2009 2010 P S   10 ");
}

// The yearly tables agree with the daily records, and the summary with the
// yearly tables.
TEST_F(SummaryTest, TablesAgreeWithTheDailyRecords) {
  Begin(2001, 7, 1, 3);
  BSIM();
  WriteSummary();
  Finish();
  std::vector<std::string> dly = Dly();
  ASSERT_EQ(dly.size(), 184u + 365u + 365u);
  std::vector<std::string> tmx = YearRows("  TMX");
  std::vector<std::string> prcp = YearRows(" PRCP");
  std::vector<std::string> dayp = YearRows(" DAYP");
  ASSERT_EQ(tmx.size(), 3u);

  // A first year from 1 July: the months before show 0, the year value is
  // the six month means over 12.
  float sum = 0;
  for (int k = 1; k <= 12; ++k) {
    if (k <= 6) {
      EXPECT_EQ(Field(tmx[0], k), 0.0f) << k;
    }
    sum += Field(tmx[0], k);
  }
  EXPECT_NEAR(Field(tmx[0], 13), sum / 12.0f, 0.01f);

  // Month means and totals of the second year from its daily records.
  float tmax[13] = {}, rain[13] = {}, wet[13] = {}, days[13] = {};
  for (size_t i = 184; i < 184 + 365; ++i) {
    int m = std::stoi(Columns(dly[i], 7, 10));
    tmax[m] += ColumnsValue(dly[i], 22, 27);
    float r = ColumnsValue(dly[i], 34, 39);
    rain[m] += r;
    wet[m] += r > 0.0f;
    days[m] += 1;
  }
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(Field(tmx[1], m), tmax[m] / days[m], 0.011f) << m;
    EXPECT_NEAR(Field(prcp[1], m), rain[m], 0.16f) << m;
    EXPECT_EQ(Field(dayp[1], m), wet[m]) << m;
  }

  // Summary annual values: means of the three year values.
  float prcp_mean = 0, dayp_mean = 0;
  for (int y = 0; y < 3; ++y) {
    prcp_mean += Field(prcp[y], 13) / 3.0f;
    dayp_mean += Field(dayp[y], 13) / 3.0f;
  }
  EXPECT_NEAR(Field(SummaryRow(" PRCP"), 13), prcp_mean, 0.01f);
  EXPECT_NEAR(Field(SummaryRow(" DAYP"), 13), dayp_mean, 0.01f);
  // The windy-days annual value is the sum of the twelve monthly means.
  std::string dayw = SummaryRow(" DAYW");
  float windy = 0;
  for (int m = 1; m <= 12; ++m) windy += Field(dayw, m);
  EXPECT_NEAR(Field(dayw, 13), windy, 0.07f);
  // Spreads between the years exist now.
  EXPECT_GT(SUMSQ_ANNUAL_RAIN, 0.0f);
  EXPECT_GT(SUMSQ_ANNUAL_WET_DAYS, 0.0f);
}

}  // namespace
}  // namespace vork
