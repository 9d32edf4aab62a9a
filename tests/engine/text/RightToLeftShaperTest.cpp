#include <gtest/gtest.h>

#include "engine/text/RightToLeftShaper.h"

using engine::RightToLeftShaper;

TEST(RightToLeftShaperTest, JoinsArabicAndPutsItInDisplayOrder) {
  // seen, lam, alef, meem: initial seen, lam-alef final ligature, isolated meem.
  EXPECT_EQ(RightToLeftShaper::Shape(U"\u0633\u0644\u0627\u0645"), U"\uFEE1\uFEFC\uFEB3");
  // In a right-to-left line the Latin word that comes first stands at the right.
  EXPECT_EQ(RightToLeftShaper::Shape(U"abc \u0633\u0644\u0627\u0645"), U"\uFEE1\uFEFC\uFEB3 abc");
  // Brackets mirror inside right-to-left text.
  EXPECT_EQ(RightToLeftShaper::Shape(U"\u0628(\u0628)"), U"(\uFE8F)\uFE8F");
  // Hebrew has no joined forms and is only reordered.
  EXPECT_EQ(RightToLeftShaper::Shape(U"\u05E9\u05DC\u05D5\u05DD"), U"\u05DD\u05D5\u05DC\u05E9");
  EXPECT_EQ(RightToLeftShaper::Shape(U""), U"");
}

TEST(RightToLeftShaperTest, NumbersAndContext) {
  RightToLeftShaper::Options european{RightToLeftShaper::Numbers::European, false};
  RightToLeftShaper::Options arabic{RightToLeftShaper::Numbers::Arabic, false};
  EXPECT_EQ(RightToLeftShaper::Shape(U"\u0628 12", european), U"12 \uFE8F");
  EXPECT_EQ(RightToLeftShaper::Shape(U"\u0628 12"), U"\u0661\u0662 \uFE8F");
  EXPECT_EQ(RightToLeftShaper::Shape(U"ab 12"), U"ab 12");
  // Arabic-Indic digits are Arabic numbers: in a right-to-left line they stand left of "ab".
  EXPECT_EQ(RightToLeftShaper::Shape(U"ab 12", arabic), U"\u0661\u0662 ab");
  RightToLeftShaper::Options ltr{RightToLeftShaper::Numbers::ByContext, true};
  EXPECT_EQ(RightToLeftShaper::Shape(U"abc \u0628\u0627", ltr), U"abc \uFE8E\uFE91");
  // Lines are reordered one by one.
  EXPECT_EQ(RightToLeftShaper::Shape(U"\u0628\u0627\nx y\n\u0628 x"), U"\uFE8E\uFE91\nx y\nx \uFE8F");
}
