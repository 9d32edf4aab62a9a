/*
 * Tests the awake hook that gives labels a preferred font in place of their own. Each label is
 * prepared on an inactive object and woken by activating it, which is when the hook decides. The
 * hook and the font source are static, so teardown removes both.
 */
#include <gtest/gtest.h>

#include "client/text/UILabelHook.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/core/World.h"
#include "engine/ui/TextLabel.h"

namespace {

// Fonts are compared by pointer only, so no font data is needed.
std::shared_ptr<engine::TrueTypeFont> FontHandle(const char* name) {
  return std::make_shared<engine::TrueTypeFont>(name, std::vector<uint8_t>{});
}

class UILabelHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UILabelHook::Install();
    // The source reads the member at each call, so a test can change the preferred font after
    // setup.
    UILabelHook::SetPreferredFontSource([this] { return preferred; });
  }
  void TearDown() override {
    engine::TextLabel::SetAwakeHook(nullptr);
    UILabelHook::SetPreferredFontSource(nullptr);
  }
  // A label set up the way a template holds it, then woken.
  engine::TextLabel* MakeLabel(bool bitmap, const char* tag) {
    auto* go = world.CreateGameObject("label");
    go->SetActive(false);
    if (tag) go->SetTag(tag);
    auto* label = go->AddComponent<engine::TextLabel>();
    if (bitmap) label->SetBitmapFont(bitmapFont);
    label->SetTrueTypeFont(own);
    go->SetActive(true);
    return label;
  }

  engine::World world;
  std::shared_ptr<engine::TrueTypeFont> preferred = FontHandle("Arial.ttf");
  std::shared_ptr<engine::TrueTypeFont> own = FontHandle("own.ttf");
  std::shared_ptr<engine::AtlasFont> bitmapFont = std::make_shared<engine::AtlasFont>("numbers");
};

TEST_F(UILabelHookTest, TrueTypeLabelsTakeThePreferredFont) {
  EXPECT_EQ(MakeLabel(false, nullptr)->trueTypeFont(), preferred);
}

TEST_F(UILabelHookTest, BitmapAndInPackLabelsKeepTheirFont) {
  auto* bitmap = MakeLabel(true, nullptr);
  EXPECT_EQ(bitmap->trueTypeFont(), own);
  EXPECT_EQ(bitmap->bitmapFont(), bitmapFont);
  EXPECT_EQ(MakeLabel(false, "InPack")->trueTypeFont(), own);
}

TEST_F(UILabelHookTest, WithoutAPreferredFontNothingChanges) {
  // Two ways to have no preferred font: a source that returns null, and no source at all.
  preferred = nullptr;
  EXPECT_EQ(MakeLabel(false, nullptr)->trueTypeFont(), own);
  UILabelHook::SetPreferredFontSource(nullptr);
  EXPECT_EQ(MakeLabel(false, nullptr)->trueTypeFont(), own);
}

}  // namespace
