/*
 * Checks how text is wrapped, shrunk, aligned, coloured and turned into quads that point into a
 * glyph atlas. The usual path is Wrap, which picks the line breaks and the pixel size, followed by
 * Build, which places glyphs and symbols and fills the atlas. Mono supplies settings for a
 * monospaced font, so widths can be given as a number of characters. Some tests call Build
 * directly with a fixed size. The last test runs both steps with and without a ShapeCache and
 * requires identical results.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Texture2D.h"
#include "engine/text/FontFace.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextShaper.h"
#include "TextFonts.h"

using engine::GlyphAtlas;
using engine::TextLayout;
using engine::TextMesh;
using engine::TextSettings;

namespace {

// The sample font is monospaced: every character advances the same.
TextSettings Mono(float width, float height, TextSettings::Overflow overflow) {
  TextSettings s;
  s.font = texttest::SampleFont();
  s.fontSize = 20;
  s.region = {width, height};
  s.overflow = overflow;
  return s;
}

// Pixels one character advances at size 20: 1233 / 2048 * 20 is about 12.04. It holds only for the
// sample font at the size set in Mono.
float Advance() {
  auto face = engine::FontFace::Get(texttest::SampleFont(), 20);
  return 1233.0f / 2048.0f * 20.0f + (face ? 0.0f : 0.0f);
}

// Returns the smallest x and y and then the largest x and y over the corners. The box starts
// inside out so that the first corner replaces all four values; a mesh without quads gives that
// inverted box back.
glm::vec4 Bounds(const TextMesh& mesh) {
  glm::vec4 b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& q : mesh.quads)
    for (const auto& c : q.corners) b = {std::min(b.x, c.x), std::min(b.y, c.y), std::max(b.z, c.x), std::max(b.w, c.y)};
  return b;
}

}  // namespace

TEST(TextLayoutTest, WrapsAtSpacesAndBreaksLongWords) {
  const float w = Advance();
  using O = TextSettings::Overflow;
  // Widths are multiples of one advance. Ten characters hold "aaaa bbbb" (9) but not a further
  // word, and the space at the break becomes the line feed. A width of 3.5 holds three whole
  // letters, so eight letters split into 3, 3 and 2. The tagged text shows nine characters and
  // fits into 9.5.
  struct Case {
    const char* what;
    std::u32string text;
    TextSettings settings;
    std::u32string wrapped;
  } cases[] = {
      {"two words fit, the third wraps", U"aaaa bbbb cccc", Mono(w * 10, 500, O::ResizeHeight), U"aaaa bbbb\ncccc"},
      {"line feeds stay", U"aa\nbb", Mono(w * 10, 500, O::ResizeHeight), U"aa\nbb"},
      {"a word longer than a line", U"abcdefgh", Mono(w * 3.5f, 500, O::ResizeHeight), U"abc\ndef\ngh"},
      {"no wrapping when resizing freely", U"aaaa bbbb cccc", Mono(w * 3, 10, O::ResizeFreely), U"aaaa bbbb cccc"},
      {"clamped to the lines that fit", U"aaaa bbbb cccc", Mono(w * 5, 30, O::ClampContent), U"aaaa"},
      {"tags take no room", U"[ff0000]aaaa[-] bbbb", Mono(w * 9.5f, 500, O::ResizeHeight), U"[ff0000]aaaa[-] bbbb"},
  };
  for (const auto& c : cases) {
    auto wrapped = TextLayout::Wrap(c.text, c.settings);
    EXPECT_EQ(wrapped.text, c.wrapped) << c.what;
    EXPECT_EQ(wrapped.pixelSize, 20) << c.what;
  }
  auto limited = Mono(w * 5, 500, O::ResizeHeight);
  // At five characters a line the text needs three lines, so the limit drops the last word.
  limited.maxLines = 2;
  EXPECT_EQ(TextLayout::Wrap(U"aaaa bbbb cccc", limited).text, U"aaaa\nbbbb");
}

TEST(TextLayoutTest, ShrinkContentPicksASmallerSizeThatFits) {
  const float w = Advance();
  // At size 20 each word needs its own line, and three lines do not fit into a height of 24, so a
  // smaller size must be found.
  auto s = Mono(w * 5, 24, TextSettings::Overflow::ShrinkContent);
  auto wrapped = TextLayout::Wrap(U"aaaa bbbb cccc", s);
  EXPECT_LT(wrapped.pixelSize, 20);
  EXPECT_GT(wrapped.pixelSize, 1);
  EXPECT_LE(wrapped.printedSize.y, 24.0f);
  // The last word is still there, so the text was made to fit by its size and not by cutting it
  // off.
  EXPECT_EQ(wrapped.text.find(U'c') != std::u32string::npos, true);
  // What fits keeps its size.
  EXPECT_EQ(TextLayout::Wrap(U"ab", Mono(w * 5, 30, TextSettings::Overflow::ShrinkContent)).pixelSize, 20);
}

TEST(TextLayoutTest, AlignsLinesInTheRectangle) {
  GlyphAtlas atlas(512);
  // The rectangle holds left, bottom, right and top, centred on the origin, so centred text has
  // bounds that add up to about zero.
  const glm::vec4 rect{-100, -50, 100, 50};
  auto s = Mono(200, 100, TextSettings::Overflow::ClampContent);
  s.alignment = TextSettings::Alignment::Left;
  glm::vec4 left = Bounds(TextLayout::Build(U"IIII", 20, s, rect, atlas));
  s.alignment = TextSettings::Alignment::Right;
  glm::vec4 right = Bounds(TextLayout::Build(U"IIII", 20, s, rect, atlas));
  s.alignment = TextSettings::Alignment::Center;
  s.vertical = TextSettings::VerticalAlignment::Middle;
  glm::vec4 centre = Bounds(TextLayout::Build(U"IIII", 20, s, rect, atlas));
  // The gap at the left edge must mirror the gap at the right edge. The tolerance is needed
  // because bounds follow the glyph quads, not the advances.
  EXPECT_NEAR(left.x - rect.x, rect.z - right.z, 1.5f);
  EXPECT_LT(left.x, rect.x + 6);
  EXPECT_GT(right.z, rect.z - 6);
  EXPECT_NEAR(centre.x + centre.z, 0.0f, 2.0f);
  EXPECT_LE(left.w, rect.w);
  EXPECT_NEAR((centre.y + centre.w) / 2, 0.0f, 8.0f);
  EXPECT_EQ(TextLayout::Build(U"IIII", 20, s, rect, atlas).quads.size(), 4u);
}

TEST(TextLayoutTest, ColoursEffectsAndLines) {
  GlyphAtlas atlas(512);
  const glm::vec4 rect{0, 0, 300, 40};
  auto s = Mono(300, 40, TextSettings::Overflow::ClampContent);
  s.color = {1, 1, 1, 0.5f};
  auto mesh = TextLayout::Build(U"a[00ff00]b[-]c", 20, s, rect, atlas);
  // Tags produce no quads, so only the three letters count.
  ASSERT_EQ(mesh.quads.size(), 3u);
  EXPECT_EQ(mesh.quads[0].color, glm::u8vec4(255, 255, 255, 128));
  // A colour tag replaces red, green and blue but keeps the label's alpha: 0.5 becomes 128. The
  // closing tag brings the label's colour back.
  EXPECT_EQ(mesh.quads[1].color, glm::u8vec4(0, 255, 0, 128));
  EXPECT_EQ(mesh.quads[2].color, glm::u8vec4(255, 255, 255, 128));
  s.encoding = false;
  // With encoding off the tag is plain text: a, [, - and ] give four quads.
  EXPECT_EQ(TextLayout::Build(U"a[-]", 20, s, rect, atlas).quads.size(), 4u);
  s.encoding = true;
  s.effect = TextSettings::Effect::Shadow;
  s.effectColor = {0, 0, 0, 1};
  auto shadow = TextLayout::Build(U"ab", 20, s, rect, atlas);
  // Each glyph appears twice, and the shadows come first so that the letters are drawn over them.
  // Quad 0 is therefore the shadow of quad 2, one unit to the right and one down.
  ASSERT_EQ(shadow.quads.size(), 4u);
  // The shadow's alpha is multiplied by the text's: 1 * 0.5 gives 128.
  EXPECT_EQ(shadow.quads[0].color, glm::u8vec4(0, 0, 0, 128));
  EXPECT_FLOAT_EQ(shadow.quads[0].corners[0].x, shadow.quads[2].corners[0].x + 1);
  EXPECT_FLOAT_EQ(shadow.quads[0].corners[0].y, shadow.quads[2].corners[0].y - 1);
  s.effect = TextSettings::Effect::Outline8;
  // Eight copies around each glyph plus the glyph itself make 9 quads, so two letters give 18.
  EXPECT_EQ(TextLayout::Build(U"ab", 20, s, rect, atlas).quads.size(), 18u);
  s.effect = TextSettings::Effect::None;
  // An underline is one more quad, under the glyphs.
  EXPECT_EQ(TextLayout::Build(U"[u]ab[/u]", 20, s, rect, atlas).quads.size(), 4u);
}

TEST(TextLayoutTest, SymbolsAreCopiedIntoTheAtlasAndScaled) {
  GlyphAtlas atlas(256);
  auto sheet = engine::Texture2D::Create(20, 20);
  // Paints the upper half red and the lower half blue, so a rectangle measured from the wrong edge
  // would show up as blue.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) sheet->SetPixel(x, y, y >= 10 ? engine::Color32(255, 0, 0, 255) : engine::Color32(0, 0, 255, 255));
  auto s = Mono(300, 60, TextSettings::Overflow::ClampContent);
  s.symbols = [&](char32_t c) -> std::optional<engine::TextSymbol> {
    // No value means the character is not a symbol and is laid out as an ordinary glyph.
    if (c != 0x1F600) return std::nullopt;
    // The sprite at the top-left 10 x 10 of the sheet: red (texture rows run bottom up).
    return engine::TextSymbol{sheet, 0, 0, 10, 10, 0, 0, 0, 0, 1.7f};
  };
  auto mesh = TextLayout::Build(U"a\U0001F600b", 20, s, {0, 0, 300, 60}, atlas);
  ASSERT_EQ(mesh.quads.size(), 3u);
  const auto& emoji = mesh.quads[1];
  // The sprite is 10 wide and its scale is 1.7, which gives 17 at the label's own size.
  EXPECT_FLOAT_EQ(emoji.corners[2].x - emoji.corners[0].x, 17.0f);
  EXPECT_FLOAT_EQ(emoji.corners[2].y - emoji.corners[0].y, 17.0f);
  EXPECT_EQ(emoji.color, glm::u8vec4(255, 255, 255, 255));
  // Corners 0 and 2 lie opposite each other, so their average is the sprite's middle. Multiplying
  // by the atlas side of 256 turns it into a texel position.
  glm::vec2 uv = (emoji.uv[0] + emoji.uv[2]) * 0.5f;
  auto texel = atlas.texture()->GetPixel(static_cast<int>(uv.x * 256), static_cast<int>(uv.y * 256));
  EXPECT_EQ(texel, engine::Color32(255, 0, 0, 255));
  EXPECT_GT(mesh.quads[2].corners[0].x, emoji.corners[2].x - 1);
  // Shrunk text scales its symbols too.
  auto small = TextLayout::Build(U"\U0001F600", 10, s, {0, 0, 300, 60}, atlas);
  // Size 10 is half the label's font size of 20, so 17 becomes 8.5.
  EXPECT_FLOAT_EQ(small.quads[0].corners[2].x - small.quads[0].corners[0].x, 8.5f);
}

TEST(TextLayoutTest, AFullAtlasStartsANewGeneration) {
  // 64 x 64 leaves about 66 texels for each of the 62 characters below, roughly 8 x 8, which is
  // too little for glyphs of size 20.
  GlyphAtlas atlas(64);
  auto s = Mono(2000, 60, TextSettings::Overflow::ClampContent);
  const uint64_t first = atlas.generation();
  auto mesh = TextLayout::Build(U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 20, s, {0, 0, 2000, 60}, atlas);
  // The atlas has started over during the build, so positions handed out earlier no longer hold.
  EXPECT_GT(atlas.generation(), first);
  EXPECT_EQ(mesh.atlasGeneration, 0u);  // the caller must build again
  auto version = atlas.texture()->version();
  auto again = TextLayout::Build(U"AB", 20, s, {0, 0, 2000, 60}, atlas);
  // A text that fits is stamped with the current generation, which lets a caller tell whether its
  // quads are still valid.
  EXPECT_EQ(again.atlasGeneration, atlas.generation());
  auto unchanged = atlas.texture()->version();
  TextLayout::Build(U"AB", 20, s, {0, 0, 2000, 60}, atlas);
  // The glyphs are already in the atlas, so building the same text again must not write to the
  // texture.
  EXPECT_EQ(atlas.texture()->version(), unchanged);
  EXPECT_GE(unchanged, version);
}

TEST(TextLayoutFallbackTest, CharactersTheFontLacksComeFromAFallbackFont) {
  GlyphAtlas atlas(512);
  auto s = Mono(300, 60, TextSettings::Overflow::ClampContent);
  // The comparison means something only if the sample font lacks this character and the fallback,
  // checked below, has it.
  ASSERT_FALSE(engine::FontFace::Get(s.font, 20)->HasGlyph(0x1F600));  // a grinning face
  auto missing = TextLayout::Build(U"a\U0001F600", 20, s, {0, 0, 300, 60}, atlas);
  s.fallbackFonts = {texttest::ProportionalFont()};
  ASSERT_TRUE(engine::FontFace::Get(s.fallbackFonts[0], 20)->HasGlyph(0x1F600));
  // Uses the same atlas as before, so an unchanged glyph keeps its texture position and the two
  // meshes can be compared by uv.
  auto found = TextLayout::Build(U"a\U0001F600", 20, s, {0, 0, 300, 60}, atlas);
  ASSERT_EQ(missing.quads.size(), 2u);
  ASSERT_EQ(found.quads.size(), 2u);
  // The first character keeps the label's font; the second is the fallback's glyph, not a box.
  EXPECT_EQ(found.quads[0].uv[0], missing.quads[0].uv[0]);
  EXPECT_NE(found.quads[1].uv[0], missing.quads[1].uv[0]);
  EXPECT_NE(found.quads[1].corners[2] - found.quads[1].corners[0], missing.quads[1].corners[2] - missing.quads[1].corners[0]);
}

namespace {

// Compares two meshes exactly, without tolerance. Both must come from the same atlas, since uv
// values depend on where a glyph was placed. The size assertion leaves this helper early, before a
// shorter mesh could be indexed past its end.
void ExpectSameQuads(const TextMesh& a, const TextMesh& b, const char* what) {
  ASSERT_EQ(a.quads.size(), b.quads.size()) << what;
  EXPECT_EQ(a.effectQuads, b.effectQuads) << what;
  EXPECT_EQ(a.printedSize, b.printedSize) << what;
  for (size_t i = 0; i < a.quads.size(); ++i) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(a.quads[i].corners[k], b.quads[i].corners[k]) << what << " quad " << i;
      EXPECT_EQ(a.quads[i].uv[k], b.quads[i].uv[k]) << what << " quad " << i;
    }
    EXPECT_EQ(a.quads[i].color, b.quads[i].color) << what << " quad " << i;
    EXPECT_EQ(a.quads[i].tinted, b.quads[i].tinted) << what << " quad " << i;
  }
}

}  // namespace

// Laying out through a shaping cache gives exactly what shaping every time gives, and a second
// layout of the same text shapes nothing again.
TEST(TextLayoutTest, AShapingCacheChangesNothingButTheShapingDone) {
  auto proportional = texttest::ProportionalFont();
  ASSERT_TRUE(proportional) << "DejaVu Sans is missing (fonts-dejavu-core)";
  auto sheet = engine::Texture2D::Create(20, 20);
  using O = TextSettings::Overflow;
  // Copies the Mono settings but swaps in the proportional font, where kerning and ligatures make
  // the shaping of neighbouring letters matter.
  auto kerned = [&](float width, O overflow) {
    TextSettings s = Mono(width, 200, overflow);
    s.font = proportional;
    return s;
  };
  auto withEmoji = Mono(300, 60, O::ClampContent);
  // The sheet's pixels are not set because only the geometry matters here: 10 * 1.5 gives a symbol
  // 15 wide.
  withEmoji.symbols = [&](char32_t c) -> std::optional<engine::TextSymbol> {
    if (c != 0x1F600) return std::nullopt;
    return engine::TextSymbol{sheet, 0, 0, 10, 10, 0, 0, 0, 0, 1.5f};
  };
  auto withFallback = Mono(300, 60, O::ClampContent);
  withFallback.fallbackFonts = {proportional};
  auto shrunk = kerned(90, O::ShrinkContent);
  shrunk.region.y = 24;  // one line: the size goes down until the text fits on it
  auto outlined = kerned(300, O::ClampContent);
  outlined.effect = TextSettings::Effect::Outline;
  struct Case {
    const char* what;
    std::u32string text;
    TextSettings settings;
  } cases[] = {
      {"kerning and a ligature", U"AVA Wave office", kerned(400, O::ClampContent)},
      {"wrapped lines", U"AVA Wave office final affine", kerned(90, O::ResizeHeight)},
      {"shrunk to fit", U"Wide Waves of text", shrunk},
      {"markup between runs", U"Wa[ff0000]Va[-] [b]fi[/b] [u]To[/u]", kerned(400, O::ClampContent)},
      {"Arabic in display order", U"\uFEE1\uFEFC\uFEB3 abc", Mono(300, 60, O::ClampContent)},
      {"an emoji between runs", U"a\U0001F600b \U0001F600", withEmoji},
      {"a fallback face", U"ab \u0101\u0107 cd", withFallback},
      {"an effect", U"AVA", outlined},
  };
  for (const auto& c : cases) {
    // Each case gets one atlas for all its builds. The uncached build fills it first, so the later
    // ones find the glyphs at the same places.
    GlyphAtlas atlas(512);
    const glm::vec4 rect{0, 0, c.settings.region.x, c.settings.region.y};
    auto plain = TextLayout::Wrap(c.text, c.settings);
    auto plainMesh = TextLayout::Build(plain.text, plain.pixelSize, c.settings, rect, atlas);
    engine::ShapeCache cache;
    // The first round fills the cache and the second must find its runs there. Both are compared
    // with the uncached result.
    for (int layout = 0; layout < 2; ++layout) {
      cache.BeginLayout();
      // Taken before Wrap and checked after Build, so the count covers the shaping done by both
      // steps.
      const size_t shapedBefore = cache.shapedCount();
      auto wrapped = TextLayout::Wrap(c.text, c.settings, &cache);
      EXPECT_EQ(wrapped.text, plain.text) << c.what;
      EXPECT_EQ(wrapped.pixelSize, plain.pixelSize) << c.what;
      EXPECT_EQ(wrapped.printedSize, plain.printedSize) << c.what;
      ExpectSameQuads(TextLayout::Build(wrapped.text, wrapped.pixelSize, c.settings, rect, atlas, &cache), plainMesh,
                      c.what);
      if (layout == 1) {
        EXPECT_EQ(cache.shapedCount(), shapedBefore) << c.what << ": the same text shaped again";
      }
    }
  }
}
