// What crosses between the client and the scripts: values a script keeps stay valid, and a
// script that raises where C++ calls into it never throws through C++ frames.
#include "client/script/LuaBehaviour.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "tests/client/script/ScriptTestSupport.h"

using HelpLuaCommon::LuaBehaviour;
using script_test::ScriptFixture;

namespace {

class ScriptBoundaryTest : public ScriptFixture {
 protected:
  // Returns the error text, or "" after popping the one value that a successful run leaves, so the
  // stack checks below see no leftovers.
  std::string Run(const std::string& code) {
    std::string error;
    if (state()->Run(code, "=test", &error) != engine::LuaState::RunResult::Ok) return error;
    lua_pop(L(), 1);
    return "";
  }
  // Asked for anew on each use, since the state exists only between Start and the teardown.
  engine::LuaState* state() { return LuaManager::Instance().state(); }
  lua_State* L() { return state()->L(); }
};

TEST_F(ScriptBoundaryTest, ARequestOutlivesTheResponseItCameFrom) {
  Start({});
  EXPECT_EQ(Run("local r = MyHttpWebResponse('http://127.0.0.1:9/x'); q = r.Request; r = nil"), "");
  // The response has lost its last script reference, and two full collections give it time to be
  // finalised and freed. The request must still accept a write.
  EXPECT_EQ(Run("collectgarbage(); collectgarbage(); q.Method = 'POST'"), "");
  EXPECT_EQ(Eval("q.Method .. ' ' .. q.RequestUri"), "POST http://127.0.0.1:9/x");
}

TEST_F(ScriptBoundaryTest, ATouchIsAValueThatOutlivesItsFrame) {
  Start({});
  auto source = std::make_shared<engine::ScriptedInputSource>();
  engine::Input::SetSource(source);
  engine::Input::Attach(*world);
  // Three scripted frames: finger down, finger up, then nothing.
  source->TouchDown(0, {12, 34}).EndFrame().TouchUp(0).EndFrame().EndFrame();
  Step();
  // Taken in the frame of the touch; the steps that follow move the input past it.
  EXPECT_EQ(Run("t = engine.Input.GetTouch(0)"), "");
  Step(3);
  EXPECT_EQ(Eval("engine.Input.touchCount"), "0");
  EXPECT_EQ(Eval("t.position.x .. ',' .. t.position.y"), "12,34");
  // The input source is global, so it is cleared before the next test.
  engine::Input::Reset();
}

// The metatable raises for any key the script lacks, so the behaviour's own search for Update and
// LateUpdate raises too. Each must end as a logged warning and a missing method.
TEST_F(ScriptBoundaryTest, AnIndexThatRaisesIsAMissNotAThrow) {
  Start({{"Utils/LuaData", "return {}"},
         {"strict", R"(
            local T = setmetatable({}, { __index = function(_, key) error('no field ' .. key) end })
            function T:Awake() awoken = true end
            return T)"}});
  // Compared again after the destroy: an error path that left its message on the stack would show
  // as a difference.
  const int top = lua_gettop(L());
  auto* b = world->CreateGameObject("obj")->AddComponent<LuaBehaviour>();
  b->ChangeLua("strict");
  EXPECT_EQ(Eval("awoken"), "true");
  EXPECT_TRUE(Logged(LogLevel::Warning, "no field Update"));
  EXPECT_TRUE(Logged(LogLevel::Warning, "no field LateUpdate"));
  EXPECT_FALSE(b->CallMethod("Missing"));
  Step(2);
  world->DestroyImmediate(b->gameObject());
  EXPECT_EQ(lua_gettop(L()), top);
}

// __newindex fires only for keys not yet in _G. PkgVersion is new, so an ordinary assignment would
// raise here; SetGlobalString has to go round the metatable.
TEST_F(ScriptBoundaryTest, GlobalsArePushedPastAGuardingMetatable) {
  Start({});
  EXPECT_EQ(Run("setmetatable(_G, { __newindex = function(_, k) error('undeclared ' .. k) end })"), "");
  const int top = lua_gettop(L());
  state()->SetGlobalString("PkgVersion", "1.0.2");
  EXPECT_EQ(lua_gettop(L()), top);
  EXPECT_EQ(Eval("PkgVersion"), "1.0.2");
}

}  // namespace
