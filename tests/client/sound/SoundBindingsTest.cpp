// What scripts reach of the sound manager: every member of its class, under its own name.
#include "client/sound/SoundManager.h"
#include "tests/client/script/ScriptTestSupport.h"
#include "tests/client/sound/SoundTestSupport.h"

using HelpLuaCommon::Sound::SoundManager;

namespace {

class SoundBindingsTest : public script_test::ScriptFixture {
 protected:
  // The clip source is in place before the manager exists, and it knows a single name. The clip is
  // made once and asked to load on each request, since stopping a sound can unload its samples.
  void SetUp() override {
    ScriptFixture::SetUp();
    SoundManager::SetClipSource([this](const std::string& name) -> std::shared_ptr<engine::AudioClip> {
      if (name != "click") return nullptr;
      if (!click) click = engine::AudioClip::FromEncoded("click", sound_test::Wav(0.5));
      click->LoadAudioData();
      return click;
    });
    manager = world->CreateGameObject("Main")->AddComponent<SoundManager>();
    Start({});
    Step();
  }
  // The clip source captures this, so it is taken away while the fixture still exists.
  void TearDown() override {
    SoundManager::SetClipSource(nullptr);
    ScriptFixture::TearDown();
  }
  std::shared_ptr<engine::AudioClip> click;
  SoundManager* manager = nullptr;
};

TEST_F(SoundBindingsTest, EveryMemberIsBound) {
  // Each method is looked up on the instance without calling it, and the name is printed on
  // failure to show which one is not bound.
  for (const char* method : {"Clear", "Warm", "PlayBkMusic", "PlayBkMusic2", "StopBkMusic", "Stop", "GetSound",
                             "ClearLoopsAndStopped", "Play"})
    EXPECT_EQ(Eval(std::string("type(SoundManager.Instance.") + method + ")"), "function") << method;
  // The default volume 0.6 is a float, so a script sees its rounding when it is printed as a
  // double.
  EXPECT_EQ(Eval("SoundManager.Instance.BkVolumn"), "0.60000002384186");
  // The script writes three properties and the C++ side reads them back, which shows that the
  // assignments reach the component itself.
  EXPECT_EQ(Run("local s = SoundManager.Instance; s.BkVolumn = 0.25; s.SoundEnable = false; s.MusicEnable = false"), "");
  EXPECT_FLOAT_EQ(manager->BkVolumn, 0.25f);
  EXPECT_FALSE(manager->SoundEnable());
  EXPECT_FALSE(manager->MusicEnable());
  EXPECT_EQ(Eval("SoundManager.Instance.SoundEnable"), "false");
  EXPECT_NE(Run("SoundManager.Instance = nil").find("read only"), std::string::npos);
  EXPECT_EQ(Eval("SoundManager.Instance.gameObject.name"), "Main");  // a component like any other
}

TEST_F(SoundBindingsTest, ScriptsPlayStopAndReadSounds) {
  EXPECT_EQ(Run("SoundManager.Instance:Warm('click')"), "");
  EXPECT_EQ(Run("SoundManager.Instance:Play('click', false, 0.5, false)"), "");
  EXPECT_EQ(Eval("SoundManager.Instance:GetSound('click').isPlaying"), "true");
  EXPECT_EQ(Eval("SoundManager.Instance:GetSound('click').volume"), "0.5");
  EXPECT_EQ(Run("SoundManager.Instance:Stop('click')"), "");
  // Stop takes effect at once: no frame has to pass before the sound is gone.
  EXPECT_EQ(Eval("SoundManager.Instance:GetSound('click')"), "nil");
  EXPECT_EQ(Run("SoundManager.Instance:PlayBkMusic('click', 1)"), "");
  // The same name given twice, with shuffle on, is accepted as a list.
  EXPECT_EQ(Run("SoundManager.Instance:PlayBkMusic2('click', 'click', 1, true)"), "");
  EXPECT_EQ(Run("SoundManager.Instance:StopBkMusic()"), "");
  EXPECT_EQ(Run("SoundManager.Instance:ClearLoopsAndStopped(); SoundManager.Instance:Clear()"), "");
  // The arguments after the name are not optional for scripts: a call with the name alone matches
  // no overload.
  EXPECT_NE(Run("SoundManager.Instance:Play('click')").find("No matched override function Play to call"),
            std::string::npos);
}

}  // namespace
