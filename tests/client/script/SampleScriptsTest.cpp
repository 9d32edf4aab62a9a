// The sample game's scripts, read from the content source folder into script bundles, run on
// the script host: the main script builds its scene and every part of it answers.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/input/IA_OnePointClick.h"
#include "client/net/NetworkProcessor.h"
#include "client/script/ClickButton.h"
#include "client/script/Lua.h"
#include "client/script/SimpleInputHandler.h"
#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {

std::map<std::string, std::string> ReadScripts(const std::filesystem::path& root) {
  std::map<std::string, std::string> out;
  for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string rel = std::filesystem::relative(entry.path(), root).replace_extension("").generic_string();
    out[rel] = text.str();
  }
  return out;
}

class SampleScriptsTest : public ScriptFixture {
 protected:
  bool Printed(const std::string& part) const { return Logged(LogLevel::Info, part); }
  void RunVersion(const std::string& version) {
    auto scripts = ReadScripts(std::filesystem::path(PROJECT_SOURCE_DIR) / "content/sample/v1/hotres/lua2");
    if (version == "v2")
      for (auto& [path, source] : ReadScripts(std::filesystem::path(PROJECT_SOURCE_DIR) / "content/sample/v2/hotres/lua2"))
        scripts[path] = source;
    LuaManager::Instance().AddGlobalValue("RELEASE", "RELEASE");
    NetworkProcessor::RegisterComponentType();
    static bool registered = false;
    if (!registered) LuaManager::AddRegistration(&NetworkProcessor::Register);
    registered = true;
    Start(scripts);
    auto* keeper = world->CreateGameObject("DontDestroyGo");
    ASSERT_TRUE(Lua::AttachLua("Game", keeper));
    Step(3);
  }
};

TEST_F(SampleScriptsTest, TheMainScriptBuildsItsSceneAndEveryPartAnswers) {
  RunVersion("v1");
  EXPECT_TRUE(Printed("Game awake"));
  EXPECT_TRUE(Printed("Game started with 3 spinners"));
  EXPECT_EQ(Eval("Game_Main.frames"), "3");
  // Spinners turn.
  auto* spinner = world->Find("Spinner2");
  ASSERT_NE(spinner, nullptr);
  EXPECT_GT(spinner->transform()->localEulerAngles().y, 1.0f);
  // The gesture receiver logs what it gets.
  auto* input = world->Find("GestureInput")->GetComponent<SimpleInputHandler>();
  auto click = std::make_shared<IA_OnePointClick>();
  click->pos = {12, 34};
  input->AddInputAction(click);
  EXPECT_TRUE(Printed("gesture    Click    12    34"));
  // The button calls the script function.
  world->Find("PlayButton")->GetComponent<ClickButton>()->OnClick();
  EXPECT_TRUE(Printed("Game: play button clicked    1"));
  // The network script reads messages made with the byte buffer.
  EXPECT_EQ(Eval("(function() local n = Game_Main.network; n:Receive(n.Pack('hello', 5)); return n.received end)()"), "1");
  EXPECT_TRUE(Printed("network: message    1    hello"));
  // With no game server configured its greeting is refused, and the script says so.
  EXPECT_TRUE(Printed("network: cannot send"));
  // The proxies load and answer.
  EXPECT_TRUE(LuaManager::Instance().Fetch("Advert/AdvertProxy"));
  EXPECT_TRUE(LuaManager::Instance().Fetch("Notification/LocalNotificationProxy"));
  EXPECT_TRUE(LuaManager::Instance().Fetch("Utils/LuaData"));
  for (auto& l : log) EXPECT_NE(l.level, LogLevel::Warning) << l.text;
}

TEST_F(SampleScriptsTest, VersionTwoReplacesTheMainScript) {
  RunVersion("v2");
  EXPECT_TRUE(Printed("content version 2"));
  EXPECT_TRUE(Printed("Game started with 4 spinners"));
  EXPECT_EQ(Eval("Game_Main.version"), "2");
  // Without an image line the sprite show makes nothing and says so.
  EXPECT_TRUE(Printed("SpriteShow: 0 batched sprites, 0 frames looping, a path line of 0 points, 0 tinted sprites"));
}

}  // namespace
