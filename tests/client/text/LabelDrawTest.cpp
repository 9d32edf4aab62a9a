// What labels look like on the headless GPU backend: Latin, Arabic shaped right to left and an
// emoji drawn inline, compared with a golden image (UPDATE_GOLDENS=1 ctest -L gl regenerates it).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "client/assets/UnicodeParser.h"
#include "client/text/LabelTextProcessor.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderBackend.h"
#include "engine/gl/HeadlessSurface.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/PanelDrawList.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetPanel.h"
#include "tests/support/GoldenImage.h"

using namespace engine;
using HelpLuaCommon::Emoji::UnicodeParser;

namespace {

// The surface, the screen resolution, the UI camera and the golden image share this size. Changing
// it means regenerating the image.
constexpr int kWidth = 256, kHeight = 128;

// Reads the whole font file as raw bytes. A file that can't be opened gives an empty vector here,
// not an error at this point.
std::shared_ptr<TrueTypeFont> SampleFont() {
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::make_shared<TrueTypeFont>("Arial.ttf", std::move(bytes));
}

// A 20 x 20 smiling face: a yellow disc with two eyes and a mouth, on transparency.
std::shared_ptr<Texture2D> FaceTexture() {
  auto t = Texture2D::Create(20, 20, "EmojiAtlas.png");
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // Pixels run from 0 to 19, so 9.5 is the exact centre and the face comes out symmetric.
      float dx = x - 9.5f, dy = y - 9.5f;
      // The radius is the root of 90, about 9.49. Pixel (1, 9) gives 72.5 and is inside, while (0,
      // 9) gives 90.5 and stays clear.
      bool disc = dx * dx + dy * dy <= 90.0f;
      // Offsets end in .5, so each eye is three by three pixels: the left one has dx -4.5, -3.5
      // and -2.5, with dy 2.5 to 4.5.
      bool eye = (std::abs(dx + 3.5f) < 1.2f || std::abs(dx - 3.5f) < 1.2f) && dy > 2.0f && dy < 5.0f;
      // A piece of a ring below the centre. In its lowest row, dy -4.5, dx stays within 2.5, while
      // at dy -2.5 just the ends from 2.5 to 4.5 remain, so the mouth curves upwards.
      bool mouth = dy < -2.0f && dy > -5.5f && std::abs(dx) < 5.0f && dx * dx + dy * dy > 12.0f && dx * dx + dy * dy < 30.0f;
      t->SetPixel(x, y, !disc ? Color32(0, 0, 0, 0) : eye || mouth ? Color32(90, 50, 10, 255) : Color32(255, 205, 40, 255));
    }
  t->Apply();
  return t;
}

// Runs real labels through the text processor, panel and GL backend. Tests add labels with Label,
// step the world, then read the pixels or the backend's counters.
class LabelDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto surface = HeadlessSurface::Create(kWidth, kHeight, GlFlavour::Desktop33, &error);
    // A failed assertion here ends SetUp and skips the test body, but TearDown still runs. It
    // therefore must not use backend_, which would still be null.
    ASSERT_TRUE(surface) << error;
    auto backend = std::make_unique<GlRenderBackend>(std::move(surface));
    // The raw pointer is taken before ownership moves to Graphics. It stays valid until TearDown
    // replaces the backend.
    backend_ = backend.get();
    Graphics::SetBackend(std::move(backend));
    Screen::SetResolution(kWidth, kHeight);
    HelpLuaCommon::Emoji::LabelTextProcessor::Install();

    // The UI camera draws the panels under its own root.
    auto* root = world.CreateGameObject("ui");
    auto* cameraObject = world.CreateGameObject("camera", root->transform());
    cameraObject->transform()->SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kHeight / 2.0f);  // one world unit is one pixel
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor({0.1f, 0.12f, 0.18f, 1});
    cameraObject->AddComponent<WidgetCamera>();
    panel = world.CreateGameObject("panel", root->transform())->AddComponent<WidgetPanel>();

    atlas = world.CreateGameObject("EmojiAtlas")->AddComponent<ImageAtlas>();
    atlas->SetTexture(FaceTexture());
    // The sprite name is the code point in hexadecimal: the bytes F0 9F 98 80 in the tests are
    // U+1F600. The sprite is added before the parser is given the atlas.
    atlas->AddSprite({"1f600", 0, 0, 20, 20});
    UnicodeParser::Initiate(*atlas);
  }
  // Parser, text processor, backend and resolution are static and would carry over into the next
  // test in the process.
  void TearDown() override {
    UnicodeParser::Reset();
    TextLabel::SetTextProcessor(nullptr);
    Graphics::SetBackend(nullptr);
    Screen::SetResolution(1080, 1920);
  }

  // The text is set last, after font, size and the Arabic and emoji switches it depends on. Boxes
  // are 36 high and the first test places them 40 apart, so labels don't overlap.
  TextLabel* Label(const char* text, float y, glm::vec4 colour, bool arabic, bool emoji) {
    auto* go = world.CreateGameObject("label", panel->transform());
    go->transform()->SetLocalPosition({0, y, 0});
    auto* label = go->AddComponent<TextLabel>();
    label->SetTrueTypeFont(font);
    label->SetFontSize(24);
    label->SetDimensions(240, 36);
    label->SetColor(colour);
    label->SetIsArabic(arabic);
    label->SetSupportEmoji(emoji);
    label->SetText(text);
    return label;
  }

  // Returns what the last step drew, so the world has to be stepped first.
  std::vector<Color32> ScreenPixels() { return backend_->ReadPixels(nullptr, 0, 0, kWidth, kHeight); }

  World world;
  GlRenderBackend* backend_ = nullptr;
  WidgetPanel* panel = nullptr;
  ImageAtlas* atlas = nullptr;
  std::shared_ptr<TrueTypeFont> font = SampleFont();
};

}  // namespace

TEST_F(LabelDrawTest, LatinArabicAndAnEmoji) {
  // Each label uses a different feature: a shadow with markup in the text, right-to-left shaping,
  // and an emoji. The switches for Arabic and emoji are on just where they are needed.
  Label("Hello, [ffd040]world[-]!", 40, {1, 1, 1, 1}, false, false)->SetEffectStyle(TextLabel::Effect::Shadow);
  // "marhaban" (hello) in Arabic: joined forms, read from the right.
  Label("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", 0, {0.6f, 0.9f, 1, 1}, true, false);
  Label("Smile \xF0\x9F\x98\x80 ok", -40, {1, 1, 1, 1}, false, true);
  world.Step(0.02f);
  EXPECT_TRUE(golden::Matches(std::string(TEST_SOURCE_DIR) + "/golden", "label_latin_arabic_emoji", kWidth, kHeight,
                              ScreenPixels()));
  // Glyphs and the emoji come from one atlas texture: one draw call for the panel.
  ASSERT_NE(panel->drawList(), nullptr);
  EXPECT_EQ(panel->drawList()->calls().size(), 1u);
}

// The first step builds and uploads the label, and the second lets any work left over from it
// finish. Counting starts after that, so the third step must upload neither texture nor mesh.
TEST_F(LabelDrawTest, NothingChangedUploadsNothing) {
  Label("Still text \xF0\x9F\x98\x80", 0, {1, 1, 1, 1}, false, true);
  world.Step(0.02f);
  world.Step(0.02f);
  backend_->ResetCounters();
  world.Step(0.02f);
  EXPECT_EQ(backend_->counters().textureUploads, 0);
  EXPECT_EQ(backend_->counters().meshUploads, 0);
}
