/*
 * Checks the processed text that a label reports once the text processor is installed: Arabic
 * letters are joined and reordered, and emoji survive that conversion. The fixture gives the label
 * a font and a size before each test. The processor and the right-to-left switch are static on the
 * label class, so teardown resets both.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "client/text/LabelTextProcessor.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/core/World.h"
#include "engine/ui/TextLabel.h"

using HelpLuaCommon::Emoji::LabelTextProcessor;

namespace {

struct ProcessorFixture : ::testing::Test {
  engine::World world;
  engine::TextLabel* label = world.CreateGameObject("label")->AddComponent<engine::TextLabel>();
  void SetUp() override {
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    label->SetTrueTypeFont(std::make_shared<engine::TrueTypeFont>("Arial.ttf", std::move(bytes)));
    label->SetDimensions(400, 100);
    LabelTextProcessor::Install();
  }
  void TearDown() override {
    engine::TextLabel::SetTextProcessor(nullptr);
    engine::TextLabel::SetArabic(false);
  }
};

}  // namespace

TEST_F(ProcessorFixture, RightToLeftLabelsAreShapedAfterWrapping) {
  label->SetText("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");  // seen lam alef meem, in UTF-8
  EXPECT_EQ(label->processedText(), "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
  label->SetIsArabic(true);
  EXPECT_EQ(label->processedText(), "\xEF\xBB\xA1\xEF\xBB\xBC\xEF\xBA\xB3");  // U+FEE1 U+FEFC U+FEB3
  label->SetIsArabic(false);
  // The label's own flag is off again, so the static switch alone must give the same shaped text.
  engine::TextLabel::SetArabic(true);
  EXPECT_EQ(label->processedText(), "\xEF\xBB\xA1\xEF\xBB\xBC\xEF\xBA\xB3");
}

TEST_F(ProcessorFixture, EmojiStayWholeThroughTheConversion) {
  label->SetIsArabic(true);
  label->SetSupportEmoji(true);
  label->SetText("\xD9\x84\xD8\xA7 \xF0\x9F\x98\x80");  // lam alef, a space, U+1F600
  // The visual order puts the emoji first, and lam with alef becomes the single ligature U+FEFB.
  EXPECT_EQ(label->processedText(), "\xF0\x9F\x98\x80 \xEF\xBB\xBB");
}
