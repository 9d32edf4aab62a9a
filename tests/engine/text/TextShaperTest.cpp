#include <gtest/gtest.h>

#include "engine/text/FontFace.h"
#include "engine/text/TextShaper.h"
#include "TextFonts.h"

using engine::FontFace;
using engine::TextShaper;

namespace {
float Width(const FontFace& face, std::u32string_view text) {
  float w = 0;
  for (const auto& g : TextShaper::Shape(face, text)) w += g.advance;
  return w;
}
}  // namespace

TEST(TextShaperTest, KernsAndMakesLigatures) {
  auto font = texttest::ProportionalFont();
  ASSERT_TRUE(font) << "DejaVu Sans is missing (fonts-dejavu-core)";
  auto face = FontFace::Get(font, 32);
  ASSERT_TRUE(face);
  EXPECT_LT(Width(*face, U"AV"), Width(*face, U"A") + Width(*face, U"V"));
  auto fi = TextShaper::Shape(*face, U"fi");
  ASSERT_EQ(fi.size(), 1u);
  EXPECT_EQ(fi[0].cluster, 0u);
}

TEST(TextShaperTest, ArabicInDisplayOrderIsNotReversedAgain) {
  auto face = FontFace::Get(texttest::SampleFont(), 24);
  ASSERT_TRUE(face);
  auto glyphs = TextShaper::Shape(*face, U"\uFEE1\uFEFC\uFEB3");
  ASSERT_EQ(glyphs.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(glyphs[i].cluster, i);
    EXPECT_NE(glyphs[i].glyph, 0u);
  }
}

TEST(TextShaperTest, BrokenFontBytesGiveNoFace) {
  auto broken = std::make_shared<engine::TrueTypeFont>("broken", std::vector<uint8_t>{1, 2, 3, 4});
  EXPECT_FALSE(FontFace::Get(broken, 16));
  EXPECT_FALSE(FontFace::Get(nullptr, 16));
}
