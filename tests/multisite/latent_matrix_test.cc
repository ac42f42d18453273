#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "multisite/correlation_matrix.h"
#include "multisite/group_draws.h"
#include "multisite/latent_file.h"

namespace vork::multisite {
namespace {

TEST(LatentFile, ReadsPairsAndRefusesWhatItCannotMean) {
  LatentCorrelations c;
  std::string err;
  ASSERT_TRUE(ParseLatentCorrelations(
      "month,variable,station_a,station_b,latent\n1,occurrence,A,B,0.5\n12,radiation,B,C,-0.25\n",
      "L.csv", &c, &err))
      << err;
  ASSERT_EQ(c.stations.size(), 3u);
  EXPECT_EQ(c.m[0][kOccurrence](1, 0), 0.5);
  EXPECT_EQ(c.m[11][kRadiation](2, 1), -0.25);
  EXPECT_EQ(c.m[5][kAmount](0, 1), 0.0);  // no row: independent
  EXPECT_EQ(c.m[5][kAmount](2, 2), 1.0);
  // The pairs without a row are counted, for the run to name them.
  EXPECT_EQ(c.absent, 12u * kSlotCount * 3 - 2);
  EXPECT_EQ(c.first_absent, "month 1, occurrence, A and C");
  // What the file writes it reads back.
  LatentCorrelations again;
  ASSERT_TRUE(ParseLatentCorrelations(FormatLatentCorrelations(c), "L.csv", &again, &err));
  EXPECT_EQ(again.m[11][kRadiation](1, 2), -0.25);

  const std::string h = "month,variable,station_a,station_b,latent\n";
  const struct {
    std::string text, message;
  } kBad[] = {
      {"month,var,a,b,latent\n", "line 1: the header must be"},
      {h + "13,tmax,A,B,0.1\n", "line 2: month \"13\" is not 1-12"},
      {h + "1,rain,A,B,0.1\n", "unknown variable \"rain\""},
      {h + "1,tmax,A,A,0.1\n", "station A paired with itself"},
      {h + "1,tmax,A,B,1.5\n", "\"1.5\" is not a number from -1 to 1"},
      {h + "1,tmax,A,B,0.1\n1,tmax,B,A,0.2\n", "line 3: the pair B, A is given twice for month 1 and tmax"},
      {h + "1,tmax,A,B\n", "4 fields; a row has 5"},
      {h, "names fewer than two stations"},
  };
  for (const auto& bad : kBad) {
    EXPECT_FALSE(ParseLatentCorrelations(bad.text, "L.csv", &c, &err)) << bad.text;
    EXPECT_NE(err.find(bad.message), std::string::npos) << err;
  }
}

TEST(CorrelationMatrix, NearestCorrelationMakesAPairwiseFitPositiveDefinite) {
  // Three stations whose pairwise values no correlation matrix holds.
  Matrix c = Matrix::Identity(3);
  c(0, 1) = c(1, 0) = 0.9;
  c(1, 2) = c(2, 1) = 0.9;
  c(0, 2) = c(2, 0) = 0.1;
  std::vector<float> l;
  ASSERT_FALSE(Cholesky(c, &l));
  EXPECT_LT(MinEigenvalue(c), 0.0);
  double distance = 0;
  const Matrix near = NearestCorrelation(c, 1e-4, &distance);
  EXPECT_TRUE(Cholesky(near, &l));
  double d = 0;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(near(i, i), 1.0);
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(near(i, j), near(j, i));
      d += (near(i, j) - c(i, j)) * (near(i, j) - c(i, j));
    }
  }
  EXPECT_NEAR(distance, std::sqrt(d), 1e-12);
  EXPECT_GT(distance, 0.1);
  EXPECT_LT(distance, 0.5);
  // A matrix that is one stays as it is, and its factor reproduces it.
  Matrix ok = Matrix::Identity(3);
  ok(0, 1) = ok(1, 0) = 0.6;
  ok(1, 2) = ok(2, 1) = 0.3;
  const Matrix same = NearestCorrelation(ok, 1e-4, &distance);
  EXPECT_LT(distance, 1e-6);
  ASSERT_TRUE(Cholesky(same, &l));
  // Packed by columns: L00 L10 L20 L11 L21 L22.
  EXPECT_NEAR(l[1] * l[0], 0.6, 1e-6);
  EXPECT_NEAR(l[2] * l[1] + l[4] * l[3], 0.3, 1e-6);
}

TEST(GroupDraws, FoldedUniformsAreUniformWithAnOddCosine) {
  // Its cosine is -cos(pi Phi(z)) on either half, and it stays in the
  // streams' range however far out z is.
  const float kCases[] = {-40.0f, -2.5f, -0.3f, 0.0f, 0.7f, 3.0f, 40.0f};
  for (float z : kCases) {
    const double phi = 0.5 * std::erfc(-z * M_SQRT1_2);
    for (float w : {-1.0f, 1.0f}) {
      const float v = FoldedUniformOfNormals(z, w);
      EXPECT_GE(v, 4.656612875E-10f) << z;
      EXPECT_LE(v, 1.0f) << z;
      if (v != 0.5f) {  // the halves meet at 0.5
        EXPECT_EQ(v < 0.5f, w < 0.0f) << z;
      }
      EXPECT_NEAR(std::cos(2 * M_PI * v), -std::cos(M_PI * phi), 1e-5) << z << " " << w;
    }
  }
  // Independent normals give uniforms: ten equal bins each within four
  // standard errors of a tenth.
  Xoshiro256 bits(3);
  auto normal = [&] {
    const double u1 = ((bits.Next() >> 11) + 0.5) * 0x1.0p-53, u2 = (bits.Next() >> 11) * 0x1.0p-53;
    return static_cast<float>(std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2));
  };
  constexpr int kDraws = 200000;
  int bin[10] = {};
  for (int i = 0; i < kDraws; ++i) {
    const float z = normal(), w = normal();
    ++bin[std::min(9, static_cast<int>(FoldedUniformOfNormals(z, w) * 10))];
  }
  for (int b : bin) EXPECT_NEAR(b, kDraws / 10, 4 * std::sqrt(kDraws * 0.09));
}

}  // namespace
}  // namespace vork::multisite
