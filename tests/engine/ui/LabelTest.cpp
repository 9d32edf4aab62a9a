/*
 * Checks how a TextLabel turns text into quads: markup colours, wrapping, resizing, effects, emoji
 * symbols, reuse of a layout and the source of the default font. Most tests take the fixture's
 * label, set its inputs, fill a fresh WidgetGeometry and inspect the vertices. The text processor,
 * symbol source, Arabic switch and resource folders are shared by the whole process, so they are
 * put back after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/assets/Resources.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/render/Texture2D.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetGeometry.h"
#include "tests/engine/io/TempDir.h"

using namespace engine;

namespace {

// Reads the whole font file as raw bytes and hands them to a new TrueTypeFont. A file that cannot
// be opened gives an empty vector here, not an error.
std::shared_ptr<TrueTypeFont> SampleFont() {
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
  // The extra parentheses round the first iterator keep this from parsing as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::make_shared<TrueTypeFont>("Arial.ttf", std::move(bytes));
}

struct LabelFixture : ::testing::Test {
  World world;
  TextLabel* label = world.CreateGameObject("label")->AddComponent<TextLabel>();
  void SetUp() override {
    label->SetTrueTypeFont(SampleFont());
    label->SetFontSize(20);
    label->SetDimensions(200, 40);
  }
  // Tests install lambdas that capture their own locals by reference, so these static hooks must
  // be cleared before a later test lays out text.
  void TearDown() override {
    TextLabel::SetTextProcessor(nullptr);
    TextLabel::SetSymbolSource(nullptr);
  }
  WidgetGeometry Fill() {
    WidgetGeometry g;
    label->FillGeometry(g);
    return g;
  }
};

}  // namespace

TEST_F(LabelFixture, DrawsOneQuadPerGlyphFromTheGlyphAtlasTintedByItsColour) {
  label->SetText("Hi [ff0000]x[-]");
  label->SetColor({1, 1, 1, 0.5f});
  auto g = Fill();
  // H, i and x give one quad each; the space and the markup tags give none. So colors[8] is the
  // first vertex of x, red from its tag with the label's alpha.
  ASSERT_EQ(g.quadCount(), 3u);
  EXPECT_EQ(g.texture, GlyphAtlas::Shared().texture().get());
  EXPECT_EQ(g.colors[0], glm::u8vec4(255, 255, 255, 128));
  EXPECT_EQ(g.colors[8], glm::u8vec4(255, 0, 0, 128));
  glm::vec4 rect = label->localRect();
  for (const auto& p : g.positions) {
    EXPECT_GE(p.x, rect.x);
    EXPECT_LE(p.x, rect.z);
    EXPECT_GE(p.y, rect.y);
    EXPECT_LE(p.y, rect.w);
  }
}

TEST_F(LabelFixture, LaysOutOnlyWhenSomethingChanged) {
  label->SetText("Same text");
  Fill();
  auto version = GlyphAtlas::Shared().texture()->version();
  int calls = 0;
  // A layout passes the text through the processor, so calls counts the layouts made from here on.
  TextLabel::SetTextProcessor([&](const TextLabel&, const std::string& t) { ++calls; return t; });
  Fill();
  EXPECT_EQ(calls, 1);  // the processor changed the sources: one layout
  label->SetColor({0, 1, 0, 1});
  auto g = Fill();
  EXPECT_EQ(calls, 1);  // a colour is applied without a new layout
  EXPECT_EQ(g.colors[0], glm::u8vec4(0, 255, 0, 255));
  label->SetText("Other text");
  Fill();
  EXPECT_EQ(calls, 2);
  EXPECT_GE(GlyphAtlas::Shared().texture()->version(), version);
}

// A label keeps its layout while no setter of a layout input ran (MarkAsChanged alone keeps it).
// Each input changed after a fill gives what a label set up that way from the start draws, and
// differs from what it drew before.
TEST_F(LabelFixture, EveryLayoutInputChangedLaysTheTextOutAgain) {
  using L = TextLabel;
  const struct {
    const char* what;
    std::function<void(L&)> change;
  } kChanges[] = {
      {"text", [](L& l) { l.SetText("Other [00ff00]words[-] here"); }},
      {"font size", [](L& l) { l.SetFontSize(14); }},
      {"width", [](L& l) { l.SetDimensions(90, 70); }},
      {"height", [](L& l) { l.SetDimensions(200, 90); }},
      {"pivot", [](L& l) { l.SetPivot(Widget::Pivot::TopLeft); }},
      {"alignment", [](L& l) { l.SetAlignment(L::Alignment::Right); }},
      {"spacing", [](L& l) { l.SetSpacing(3, 0); }},
      {"line count", [](L& l) { l.SetMaxLineCount(1); }},
      {"overflow", [](L& l) { l.SetOverflow(L::Overflow::ShrinkContent); }},
      {"markup off", [](L& l) { l.SetSupportEncoding(false); }},
      {"effect", [](L& l) { l.SetEffectStyle(L::Effect::Shadow); }},
      {"right to left", [](L& l) { l.SetIsArabic(true); }},
      // The global switch written without its setter is still seen.
      {"global right to left", [](L&) { L::Arabic = true; }},
  };
  auto fill = [](const TextLabel& l) {
    WidgetGeometry g;
    l.FillGeometry(g);
    return g;
  };
  // The last check in the loop needs each change to show against this state, so a different text,
  // size or overflow here can hide a change and fail its row.
  auto setUp = [](TextLabel& l) {
    l.SetFontSize(20);
    l.SetDimensions(200, 70);
    l.SetPivot(Widget::Pivot::Left);  // aligned left: right to left aligns right
    l.SetText("Some [ff0000]red[-] text, wrapped when narrow");
    l.SetOverflow(L::Overflow::ClampContent);
  };
  for (const auto& c : kChanges) {
    World w;
    auto* kept = w.CreateGameObject("kept")->AddComponent<TextLabel>();
    auto* fresh = w.CreateGameObject("fresh")->AddComponent<TextLabel>();
    for (auto* l : {kept, fresh}) {
      l->SetTrueTypeFont(label->trueTypeFont());
      setUp(*l);
    }
    const WidgetGeometry before = fill(*kept);
    kept->MarkAsChanged();
    const WidgetGeometry again = fill(*kept);
    ASSERT_EQ(again.vertexCount(), before.vertexCount()) << c.what;
    EXPECT_EQ(std::memcmp(again.positions.data(), before.positions.data(), before.vertexCount() * sizeof(glm::vec3)), 0);
    // kept has already been filled, so a stale layout would show up here; fresh gets the same
    // change before its first fill and supplies the expected result.
    c.change(*kept);
    const WidgetGeometry got = fill(*kept);
    c.change(*fresh);
    const WidgetGeometry want = fill(*fresh);
    // Reset after both fills but before the assertions, because a failing ASSERT returns from the
    // test and would leave the switch on for later ones.
    L::Arabic = false;
    ASSERT_EQ(got.vertexCount(), want.vertexCount()) << c.what;
    const size_t n = want.vertexCount();
    EXPECT_EQ(std::memcmp(got.positions.data(), want.positions.data(), n * sizeof(glm::vec3)), 0) << c.what;
    EXPECT_EQ(std::memcmp(got.uvs.data(), want.uvs.data(), n * sizeof(glm::vec2)), 0) << c.what;
    EXPECT_EQ(std::memcmp(got.colors.data(), want.colors.data(), n * sizeof(glm::u8vec4)), 0) << c.what;
    // Comparing the counts first means memcmp runs only when before also holds n vertices. Colours
    // are left out, so a change has to show in positions or texture coordinates.
    EXPECT_TRUE(n != before.vertexCount() ||
                std::memcmp(got.positions.data(), before.positions.data(), n * sizeof(glm::vec3)) != 0 ||
                std::memcmp(got.uvs.data(), before.uvs.data(), n * sizeof(glm::vec2)) != 0)
        << c.what << ": the change did not show";
  }
}

TEST_F(LabelFixture, TheProcessorGetsWrappedLines) {
  std::string seen;
  TextLabel::SetTextProcessor([&](const TextLabel& l, const std::string& t) {
    seen = t;
    return l.rightToLeft() ? t : t;
  });
  label->SetWidth(90);
  label->SetOverflow(TextLabel::Overflow::ResizeHeight);
  label->SetText("one two three");
  // Processes the text without a fill. At a width of 90 the line breaks after "two", and the
  // newline takes the place of the space.
  label->ProcessText();
  EXPECT_EQ(seen, "one two\nthree");
  EXPECT_EQ(label->processedText(), "one two\nthree");
  EXPECT_GT(label->height(), 40);
  EXPECT_EQ(label->width(), 90);
}

TEST_F(LabelFixture, ResizeFreelyTakesTheTextsSize) {
  label->SetOverflow(TextLabel::Overflow::ResizeFreely);
  label->SetText("a much longer line than the label");
  // No geometry is filled here; the label has its text's size by the end of one world step.
  world.Step(0.016f);
  EXPECT_GT(label->width(), 200);
  EXPECT_NEAR(label->height(), label->printedSize().y, 1.0f);
}

TEST_F(LabelFixture, EffectsAndEmoji) {
  label->SetText("ab");
  label->SetEffectStyle(TextLabel::Effect::Outline);
  label->SetEffectColor({0, 0, 1, 1});
  label->SetColor({1, 0, 0, 0.5f});
  auto g = Fill();
  // Each of the two glyphs has four outline copies and itself: 2 x 5 = 10. The copies come first
  // as quads 0 to 7, so the glyphs' own colour starts at vertex 4 * 8 = 32.
  ASSERT_EQ(g.quadCount(), 10u);
  EXPECT_EQ(g.colors[0], glm::u8vec4(0, 0, 255, 128));  // the effect keeps its colour, takes the alpha
  EXPECT_EQ(g.colors[4 * 8], glm::u8vec4(255, 0, 0, 128));
  label->SetEffectStyle(TextLabel::Effect::None);

  auto sheet = Texture2D::Create(8, 8);
  // Only U+1F600 has a symbol; nullopt leaves other characters, such as the a, to the font. The
  // last field scales the 8 pixel region, giving the width 8 x 1.7 = 13.6 checked below.
  TextLabel::SetSymbolSource([&](char32_t c) -> std::optional<TextSymbol> {
    if (c != 0x1F600) return std::nullopt;
    return TextSymbol{sheet, 0, 0, 8, 8, 0, 0, 0, 0, 1.7f};
  });
  label->SetText("a\xF0\x9F\x98\x80");
  EXPECT_EQ(Fill().quadCount(), 2u);  // emoji support is off: the font has no such glyph
  label->SetSupportEmoji(true);
  auto withEmoji = Fill();
  ASSERT_EQ(withEmoji.quadCount(), 2u);
  // Vertices 4 to 7 are the symbol's quad. The label's red is ignored, but its alpha of 0.5 still
  // applies.
  EXPECT_EQ(withEmoji.colors[4], glm::u8vec4(255, 255, 255, 128));  // a symbol is not tinted
  EXPECT_NEAR(withEmoji.positions[6].x - withEmoji.positions[4].x, 8 * 1.7f, 0.01f);
}

// The built-in font is looked up once per resources folder; the folder set here and the one
// engine::Paths gives are both followed, and an unchanged folder keeps the font found.
TEST(LabelBuiltinFont, FollowsTheResourcesFolderWhereverItIsSet) {
  engine::testing::TempDir empty, withFont;
  {
    // The inner scope closes the output stream, so the copied font is flushed to disk before it is
    // looked up.
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
    std::ofstream out(withFont / "Arial.ttf", std::ios::binary);
    out << in.rdbuf();
  }
  World world;
  TextLabel* label = world.CreateGameObject("label")->AddComponent<TextLabel>();
  label->SetDimensions(200, 40);
  label->SetText("Hi");
  // The label is given no font of its own, so its quad count follows the default font: 0 without
  // one, 2 for "Hi". No label setter runs between the folder changes, so the label has to notice
  // the new font itself.
  auto quads = [&] {
    WidgetGeometry g;
    label->FillGeometry(g);
    return g.quadCount();
  };
  Resources::SetFolder(empty.path());
  EXPECT_EQ(TextLabel::defaultFont(), nullptr);
  EXPECT_EQ(quads(), 0u);
  Resources::SetFolder(withFont.path());
  ASSERT_NE(TextLabel::defaultFont(), nullptr);
  EXPECT_EQ(quads(), 2u);
  const auto found = TextLabel::defaultFont();
  EXPECT_EQ(TextLabel::defaultFont(), found);

  // Through Paths when no folder is set here.
  Resources::SetFolder({});
  Paths::SetResourcesPath(empty.path());
  EXPECT_EQ(TextLabel::defaultFont(), nullptr);
  EXPECT_EQ(quads(), 0u);
  Paths::SetResourcesPath(withFont.path());
  EXPECT_NE(TextLabel::defaultFont(), nullptr);
  EXPECT_EQ(quads(), 2u);
  Paths::ResetToDefaults();
  EXPECT_EQ(TextLabel::defaultFont(), nullptr);
}
