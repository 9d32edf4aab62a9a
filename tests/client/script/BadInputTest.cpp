// Scripts that fail in every way a script can: each gives its message, the frame goes on and
// nothing crashes.
#include "client/script/LuaBehaviour.h"
#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {

class BadInputTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    Start({{"Utils/LuaData", "return {}"},
           {"broken", "return { x = }"},
           {"raises", "error('raised at load')"},
           {"ticker", "return { Update = function(self) ticks = (ticks or 0) + 1 end }"},
           {"missing", "return { Update = function(self) engine.GameObject.Nope() end }"},
           {"wrongargs", "return { Update = function(self) engine.GameObject.Find(1, 2, 3) end }"},
           {"destroyed", "return { Start = function(self) keep = engine.GameObject.Find('victim') end, "
                         "Update = function(self) if keep then local n = keep.name end end }"},
           {"loader", "return { Awake = function(self) require('broken') end }"}});
  }
  void AttachTo(const std::string& name, const std::string& script) {
    world->CreateGameObject(name)->AddComponent<HelpLuaCommon::LuaBehaviour>()->ChangeLua(script);
  }
  int Warnings(const std::string& part) const {
    int n = 0;
    for (auto& l : log)
      if (l.level == LogLevel::Warning && l.text.find(part) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(BadInputTest, EveryFailureIsReportedAndTheFrameGoesOn) {
  struct Case {
    const char* script;
    const char* message;
  };
  world->CreateGameObject("victim");
  for (const Case& c : {Case{"missing", "Can not find Nope"}, Case{"wrongargs", "No matched override function Find to call"},
                        Case{"destroyed", "destroyed"}, Case{"loader", "broken:1:"}}) {
    AttachTo(c.script, c.script);
  }
  AttachTo("ticker", "ticker");
  Step();
  world->DestroyImmediate(world->Find("victim"));
  Step(2);
  EXPECT_EQ(Eval("ticks"), "3");
  EXPECT_GE(Warnings("Can not find Nope"), 3);
  EXPECT_GE(Warnings("No matched override function Find to call"), 3);
  EXPECT_GE(Warnings("has been destroyed"), 2);
  EXPECT_GE(Warnings("broken:1:"), 1);
}

TEST_F(BadInputTest, ScriptsThatFailToLoadLeaveTheBehaviourWithoutATable) {
  auto& m = LuaManager::Instance();
  EXPECT_THROW(m.Fetch("broken"), std::runtime_error);
  EXPECT_FALSE(m.Fetch("raises"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Failed to do LuaState.DoTable: raises"));
  auto* go = world->CreateGameObject("r");
  auto* b = go->AddComponent<HelpLuaCommon::LuaBehaviour>();
  b->ChangeLua("raises");
  EXPECT_FALSE(b->CurrentTable());
  Step(2);  // every moment does nothing
  EXPECT_EQ(b->CallMethod("Anything").RefNumber(), LUA_NOREF);
}

TEST_F(BadInputTest, CompileErrorsInBehavioursAreLoggedNotThrownThroughTheFrame) {
  auto* go = world->CreateGameObject("c");
  go->SetActive(false);
  auto* b = go->AddComponent<HelpLuaCommon::LuaBehaviour>();
  b->lua = "broken";
  go->SetActive(true);  // Awake fetches a script that does not compile
  EXPECT_FALSE(b->CurrentTable());
  EXPECT_TRUE(Logged(LogLevel::Error, "unexpected symbol"));
  Step();
}

}  // namespace
