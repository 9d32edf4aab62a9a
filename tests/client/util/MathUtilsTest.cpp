/*
 * Checks angle wrapping, angles between vectors, rotation, Bezier curves and random ranges. Most
 * comparisons allow a small tolerance because the results are floats. The random tests set a seed
 * first, so their draws can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "client/util/MathUtils.h"

namespace {

constexpr float kPi = MathUtils::PI;
constexpr float kTwoPi = MathUtils::TwoPI;

TEST(MathUtils, ConstrainPI) {
  struct Case {
    float in, want;
  };
  // The range is half open: pi itself becomes -pi. An input of 4 is past pi, so one turn is taken
  // off, giving about -2.28.
  for (const Case& c : {Case{kPi, -kPi}, Case{-kPi, -kPi}, Case{0, 0}, Case{4, 4 - kTwoPi}, Case{-4, -4 + kTwoPi},
                        Case{1.5f, 1.5f}})
    EXPECT_FLOAT_EQ(MathUtils::ConstrainPI(c.in), c.want) << c.in;
}

TEST(MathUtils, Constrain2Pi) {
  struct Case {
    float in, want;
  };
  // Inputs may be several turns away: -4pi - 1 needs three turns added to reach 2pi - 1. A full
  // turn maps to 0, as 2pi is outside the range.
  for (const Case& c : {Case{-0.5f, kTwoPi - 0.5f}, Case{7, 7 - kTwoPi}, Case{0, 0}, Case{kTwoPi, 0},
                        Case{-kTwoPi * 2 - 1, kTwoPi - 1}, Case{3 * kTwoPi + 1, 1}}) {
    float got = MathUtils::Constrain2Pi(c.in);
    EXPECT_NEAR(got, c.want, 1e-4) << c.in;
    EXPECT_GE(got, 0.0f);
    EXPECT_LT(got, kTwoPi);
  }
}

TEST(MathUtils, AnglesAndConversions) {
  EXPECT_FLOAT_EQ(MathUtils::RadToDeg(kPi), 180.0f);
  EXPECT_FLOAT_EQ(MathUtils::DegToRad(90), kPi / 2);
  // 270 degrees is past half a turn, so it wraps to -90 degrees.
  EXPECT_FLOAT_EQ(MathUtils::ParseAngleToRadians(270), -kPi / 2);
}

TEST(MathUtils, GetAngleVector2IsCompassStyle) {
  struct Case {
    float x, y, want;
  };
  // Angles run clockwise from +y. Straight left gives -90, not 270, although its neighbour (-1, 1)
  // gives 315; the zero vector also gives -90.
  for (const Case& c : {Case{1, 1, 45}, Case{1, -1, 135}, Case{-1, -1, 225}, Case{-1, 1, 315}, Case{-1, 0, -90},
                        Case{1, 0, 90}, Case{0, 1, 0}, Case{0, -1, 180}, Case{0, 0, -90}})
    EXPECT_NEAR(MathUtils::GetAngleVector2(c.x, c.y), c.want, 1e-4) << c.x << "," << c.y;
}

TEST(MathUtils, AngleFromToAndBetween) {
  // AngleFromTo is directed, counterclockwise from the first vector: +x to +y is a quarter turn,
  // and the way back is three quarters. AngleBetween ignores direction.
  EXPECT_NEAR(MathUtils::AngleFromTo(1, 0, 0, 1), kPi / 2, 1e-6);
  EXPECT_NEAR(MathUtils::AngleFromTo(0, 1, 1, 0), 3 * kPi / 2, 1e-6);
  EXPECT_NEAR(MathUtils::AngleFromTo(glm::vec2(0, 1), glm::vec2(1, 0)), 3 * kPi / 2, 1e-6);
  EXPECT_NEAR(MathUtils::AngleBetween(0, 1, 1, 0), kPi / 2, 1e-6);
  // The directed angle is slightly over pi here and folds back to slightly under it.
  EXPECT_NEAR(MathUtils::AngleFromToInAbsPi({1, 0}, {-1, -0.0001f}), kPi, 1e-3);
  EXPECT_NEAR(MathUtils::AngleFromToInAbsPi({0, 1}, {1, 0}), kPi / 2, 1e-6);
}

TEST(MathUtils, RotateAndBezier) {
  glm::vec2 r = MathUtils::Rotate(1, 0, kPi / 2);
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
  // At t = 0.5 the middle point weighs 2 * 0.5 * 0.5 = 0.5, so y is half of 2.
  glm::vec2 b = MathUtils::Bezier(glm::vec2(0, 0), glm::vec2(1, 2), glm::vec2(2, 0), 0.5f);
  EXPECT_FLOAT_EQ(b.x, 1);
  EXPECT_FLOAT_EQ(b.y, 1);
  glm::vec3 b3 = MathUtils::Bezier(glm::vec3(0), glm::vec3(1, 2, 4), glm::vec3(2, 0, 0), 1.0f);
  EXPECT_EQ(b3, glm::vec3(2, 0, 0));
}

TEST(MathUtils, RandomRangesExcludeTheUpperBound) {
  MathUtils::Seed(12345);
  std::set<int> fromFive, twoToFour;
  for (int i = 0; i < 2000; ++i) {
    fromFive.insert(MathUtils::Random(5));
    twoToFour.insert(MathUtils::Random(2, 4));
    float f = MathUtils::Random(1.5f, 2.5f);
    EXPECT_GE(f, 1.5f);
    EXPECT_LE(f, 2.5f);
  }
  EXPECT_EQ(fromFive, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(twoToFour, (std::set<int>{2, 3}));
  EXPECT_FALSE(MathUtils::RandomBool(0.0));
  EXPECT_TRUE(MathUtils::RandomBool(1.0));
}

TEST(MathUtils, IntegerRangesAcrossZeroTruncateTheWholeSum) {
  MathUtils::Seed(777);
  std::map<int, int> seen;
  for (int i = 0; i < 6000; ++i) seen[MathUtils::Random(-3, 3)] += 1;
  // -3 + 6r truncated toward zero: -2 .. 2, with 0 from both sides of zero.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.begin()->first, -2);
  EXPECT_EQ(seen.rbegin()->first, 2);
  // Zero collects sums between -1 and 1, two of the six units, or about 2000 draws. The value 1
  // gets about 1000, so a factor of 1.5 leaves room for chance.
  EXPECT_GT(seen[0], seen[1] + seen[1] / 2);
  EXPECT_GT(seen[0], seen[-1] + seen[-1] / 2);
}

}  // namespace
