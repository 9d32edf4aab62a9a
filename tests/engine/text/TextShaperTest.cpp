/*
 * Checks how text becomes positioned glyphs, with real fonts at given pixel sizes. The shaper is
 * tried alone first, for kerning, ligatures and Arabic. Its plain result then serves as the
 * reference for the cache, which must return the same glyphs while shaping less and forgetting
 * runs from layout to layout. The face's own character lookups are tested last, each against a
 * second way of asking.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/text/FontFace.h"
#include "engine/text/TextShaper.h"
#include "TextFonts.h"

using engine::FontFace;
using engine::TextShaper;

namespace {
// Adds up the advances, so any kerning the shaper applied shows as a smaller sum.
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
  // Shaped together the pair must come out narrower than its two letters shaped apart, where no
  // kerning between them can happen.
  EXPECT_LT(Width(*face, U"AV"), Width(*face, U"A") + Width(*face, U"V"));
  auto fi = TextShaper::Shape(*face, U"fi");
  ASSERT_EQ(fi.size(), 1u);
  // The single glyph stands for two characters, and its cluster is the index of the first.
  EXPECT_EQ(fi[0].cluster, 0u);
}

TEST(TextShaperTest, ArabicInDisplayOrderIsNotReversedAgain) {
  auto face = FontFace::Get(texttest::SampleFont(), 24);
  ASSERT_TRUE(face);
  // These are Arabic presentation forms, already shaped and stored left to right as they are
  // displayed. Clusters must therefore run 0, 1, 2; shaping them as right-to-left text would give
  // 2, 1, 0.
  auto glyphs = TextShaper::Shape(*face, U"\uFEE1\uFEFC\uFEB3");
  ASSERT_EQ(glyphs.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(glyphs[i].cluster, i);
    // Glyph 0 is the font's missing-glyph entry, so this shows the font has each form.
    EXPECT_NE(glyphs[i].glyph, 0u);
  }
}

TEST(TextShaperTest, BrokenFontBytesGiveNoFace) {
  auto broken = std::make_shared<engine::TrueTypeFont>("broken", std::vector<uint8_t>{1, 2, 3, 4});
  EXPECT_FALSE(FontFace::Get(broken, 16));
  EXPECT_FALSE(FontFace::Get(nullptr, 16));
}

TEST(TextShaperTest, TheCacheKeepsRunsByTextFontAndSizeForTwoLayouts) {
  auto font = texttest::ProportionalFont();
  ASSERT_TRUE(font) << "DejaVu Sans is missing (fonts-dejavu-core)";
  auto face = FontFace::Get(font, 32), small = FontFace::Get(font, 16), other = FontFace::Get(texttest::SampleFont(), 32);
  ASSERT_TRUE(face && small && other);
  // Advances and offsets are compared exactly, without a tolerance, since a kept run must be a
  // plain copy of the shaped one.
  auto same = [](const std::vector<engine::ShapedGlyph>& a, const std::vector<engine::ShapedGlyph>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].glyph != b[i].glyph || a[i].cluster != b[i].cluster || a[i].advance != b[i].advance ||
          a[i].offsetX != b[i].offsetX || a[i].offsetY != b[i].offsetY)
        return false;
    return true;
  };
  engine::ShapeCache cache;
  std::vector<engine::ShapedGlyph> out = {{7, 0, 1, 0, 0}};  // appended to, not replaced
  cache.BeginLayout();
  cache.Shape(*face, U"AV fi", out);
  ASSERT_EQ(out.size(), 1 + TextShaper::Shape(*face, U"AV fi").size());
  // Skips the glyph that was in the vector beforehand.
  EXPECT_TRUE(same({out.begin() + 1, out.end()}, TextShaper::Shape(*face, U"AV fi")));
  EXPECT_EQ(cache.shapedCount(), 1u);
  // Found again; another size, font or text is shaped.
  const struct {
    const FontFace* face;
    std::u32string_view run;
    // The total count after the step, not the step's own share: it stays at 1 for the first hit
    // and at 4 for the last.
    size_t shaped;
  } steps[] = {{face.get(), U"AV fi", 1}, {small.get(), U"AV fi", 2}, {other.get(), U"AV fi", 3},
               {face.get(), U"AV f", 4}, {face.get(), U"AV fi", 4}};
  for (const auto& step : steps) {
    std::vector<engine::ShapedGlyph> glyphs;
    cache.Shape(*step.face, step.run, glyphs);
    EXPECT_TRUE(same(glyphs, TextShaper::Shape(*step.face, step.run)));
    EXPECT_EQ(cache.shapedCount(), step.shaped);
  }
  // One entry for each distinct key: "AV fi" at 32, at 16 and in the other font, and "AV f" at 32.
  EXPECT_EQ(cache.size(), 4u);
  // A layout that uses one run keeps it for the next layout; the others are forgotten then.
  cache.BeginLayout();
  std::vector<engine::ShapedGlyph> glyphs;
  cache.Shape(*face, U"AV fi", glyphs);
  // The three runs not asked for yet are still here, because the layout before this one used them.
  EXPECT_EQ(cache.size(), 4u);
  cache.BeginLayout();
  EXPECT_EQ(cache.size(), 1u);
  cache.BeginLayout();
  // Nothing was shaped between the last two calls, so the remaining run goes too.
  EXPECT_EQ(cache.size(), 0u);
}

// The kept character lookups answer as FreeType does, also for characters that share a slot
// (same low byte) and for characters the font lacks.
TEST(TextShaperTest, KeptGlyphLookupsAnswerAsFreeTypeDoes) {
  auto face = FontFace::Get(texttest::ProportionalFont(), 20);
  ASSERT_TRUE(face) << "DejaVu Sans is missing (fonts-dejavu-core)";
  // 'A' is 0x41, so 0x141 and 0x10FF41 share its low byte and compete for one slot. Mixing them
  // with repeats makes a lookup meet both a slot that holds its own character and one that another
  // has taken.
  const uint32_t codes[] = {U'A', 0x141, U'A', 0x10FF41, 0x141, U'Z', 0xE000, U'Z'};
  std::map<uint32_t, uint32_t> first;
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t code : codes) {
      uint32_t glyph = 0;
      const bool found = face->NominalGlyph(code, &glyph);
      EXPECT_EQ(found, face->HasGlyph(code)) << std::hex << code;
      EXPECT_EQ(found, glyph != 0) << std::hex << code;
      // The map keeps the first answer for a code, so a later, different one fails the comparison
      // below.
      auto [at, fresh] = first.emplace(code, glyph);
      EXPECT_EQ(at->second, glyph) << std::hex << code;  // the same answer when kept or asked again
    }
  }
  EXPECT_NE(first[U'A'], first[U'Z']);
  EXPECT_NE(first[U'A'], first[0x141]);
}
