#include <gtest/gtest.h>

#include <fstream>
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

std::shared_ptr<TrueTypeFont> SampleFont() {
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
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

TEST_F(LabelFixture, TheProcessorGetsWrappedLines) {
  std::string seen;
  TextLabel::SetTextProcessor([&](const TextLabel& l, const std::string& t) {
    seen = t;
    return l.rightToLeft() ? t : t;
  });
  label->SetWidth(90);
  label->SetOverflow(TextLabel::Overflow::ResizeHeight);
  label->SetText("one two three");
  label->ProcessText();
  EXPECT_EQ(seen, "one two\nthree");
  EXPECT_EQ(label->processedText(), "one two\nthree");
  EXPECT_GT(label->height(), 40);
  EXPECT_EQ(label->width(), 90);
}

TEST_F(LabelFixture, ResizeFreelyTakesTheTextsSize) {
  label->SetOverflow(TextLabel::Overflow::ResizeFreely);
  label->SetText("a much longer line than the label");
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
  ASSERT_EQ(g.quadCount(), 10u);
  EXPECT_EQ(g.colors[0], glm::u8vec4(0, 0, 255, 128));  // the effect keeps its colour, takes the alpha
  EXPECT_EQ(g.colors[4 * 8], glm::u8vec4(255, 0, 0, 128));
  label->SetEffectStyle(TextLabel::Effect::None);

  auto sheet = Texture2D::Create(8, 8);
  TextLabel::SetSymbolSource([&](char32_t c) -> std::optional<TextSymbol> {
    if (c != 0x1F600) return std::nullopt;
    return TextSymbol{sheet, 0, 0, 8, 8, 0, 0, 0, 0, 1.7f};
  });
  label->SetText("a\xF0\x9F\x98\x80");
  EXPECT_EQ(Fill().quadCount(), 2u);  // emoji support is off: the font has no such glyph
  label->SetSupportEmoji(true);
  auto withEmoji = Fill();
  ASSERT_EQ(withEmoji.quadCount(), 2u);
  EXPECT_EQ(withEmoji.colors[4], glm::u8vec4(255, 255, 255, 128));  // a symbol is not tinted
  EXPECT_NEAR(withEmoji.positions[6].x - withEmoji.positions[4].x, 8 * 1.7f, 0.01f);
}

// The built-in font is looked up once per resources folder; the folder set here and the one
// engine::Paths gives are both followed, and an unchanged folder keeps the font found.
TEST(LabelBuiltinFont, FollowsTheResourcesFolderWhereverItIsSet) {
  engine::testing::TempDir empty, withFont;
  {
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
    std::ofstream out(withFont / "Arial.ttf", std::ios::binary);
    out << in.rdbuf();
  }
  World world;
  TextLabel* label = world.CreateGameObject("label")->AddComponent<TextLabel>();
  label->SetDimensions(200, 40);
  label->SetText("Hi");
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
