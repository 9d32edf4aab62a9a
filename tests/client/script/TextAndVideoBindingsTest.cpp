// Labels' text members, fonts and the video player as scripts reach them.
#include <fstream>
#include <iterator>

#include "engine/assets/TrueTypeFont.h"
#include "engine/ui/TextLabel.h"
#include "engine/video/VideoPlayer.h"
#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {
class TextAndVideoBindingsTest : public ScriptFixture {};
}  // namespace

// The label and the player are made in C++ before the script state starts, and the script then
// finds them by object name. Both sides hold the same components, so what the script writes can be
// checked through the C++ getters.
TEST_F(TextAndVideoBindingsTest, LabelsFontsAndTheVideoPlayer) {
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto* label = world->CreateGameObject("label")->AddComponent<engine::TextLabel>();
  // The font takes over the bytes, so the vector must not be used after this.
  label->SetTrueTypeFont(std::make_shared<engine::TrueTypeFont>("Arial", std::move(bytes)));
  auto* player = world->CreateGameObject("video")->AddComponent<engine::VideoPlayer>();
  Start({});
  ASSERT_EQ(Run(R"(
    l = engine.GameObject.Find('label'):GetComponent('TextLabel')
    l.text = "Hello [ff0000]world[-]"
    l.effectStyle = TextLabel.Effect.Outline
    l.effectColor = Color(0, 0, 1, 1)
    l.effectDistance = Vector2(2, 3)
    l.spacingX = 1
    l.spacingY = 4
    l.overflowMethod = TextLabel.Overflow.ResizeFreely
    l.supportEncoding = true
    l:ProcessText()
    v = engine.GameObject.Find('video'):GetComponent('VideoPlayer')
    v.isLooping = true
    v.renderMode = engine.VideoRenderMode.CameraNearPlane
    failed = nil
    v.errorReceived = function(p, message) failed = message end
    v:Play()
  )"), "");
  EXPECT_EQ(label->effectStyle(), engine::TextLabel::Effect::Outline);
  EXPECT_EQ(label->effectDistance(), glm::vec2(2, 3));
  EXPECT_EQ(label->spacingX(), 1);
  EXPECT_EQ(label->spacingY(), 4);
  EXPECT_EQ(Eval("l.effectColor.b"), "1");
  EXPECT_EQ(Eval("l.trueTypeFont.name"), "Arial");
  // The script sets no font size, so this is the default size after ProcessText.
  EXPECT_EQ(Eval("l.finalFontSize"), "16");
  EXPECT_EQ(Eval("l.printedSize.x > 50"), "true");
  // With ResizeFreely the label's width follows its text, rounded up to a whole number: a printed
  // width of 80.3 would give 81.
  EXPECT_EQ(Eval("l.width == math.ceil(l.printedSize.x)"), "true");
  EXPECT_TRUE(player->isLooping);
  EXPECT_EQ(player->renderMode, engine::VideoPlayer::RenderMode::CameraNearPlane);
  // The player was given no clip, so Play reports the failure through the script's handler instead
  // of raising an error, and the player stays stopped with frame -1.
  EXPECT_EQ(Eval("failed"), "no clip to play");
  EXPECT_EQ(Eval("v.isPlaying"), "false");
  EXPECT_EQ(Eval("v.frame"), "-1");
}
