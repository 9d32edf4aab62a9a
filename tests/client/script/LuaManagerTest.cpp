/*
 * Checks how LuaManager brings up its Lua state, takes script sources from bundles and runs them.
 * The order is StartInit, which creates the state, then LoadLuaBundle, which queues names, then
 * Initiate, which reads the queue and sets the global values; the fixture's Start does all three.
 * The manager is a single shared instance, so the fixture destroys its state before and after each
 * test.
 */
#include <stdexcept>

#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {

class LuaManagerTest : public ScriptFixture {};

TEST_F(LuaManagerTest, StatesAndInitialisation) {
  auto& m = LuaManager::Instance();
  EXPECT_EQ(m.initState, LuaManager::State::Unknown);
  // Loading is refused until StartInit has made the state.
  EXPECT_FALSE(m.CanLoad());
  m.StartInit();
  EXPECT_TRUE(m.CanLoad());
  EXPECT_TRUE(Logged(LogLevel::Info, "Start init LuaState"));
  EXPECT_TRUE(Logged(LogLevel::Info, "Finish init LuaState"));
  m.StartInit();  // nothing more
  EXPECT_EQ(m.initState, LuaManager::State::FinishLuaState);
}

// Scripts are found whatever the case of the name, and require also takes dots for slashes:
// 'UI.LOGIN' reaches ui/login.
TEST_F(LuaManagerTest, FetchAndRequireIgnoreCaseAndDots) {
  Start({{"ui/login", "return { name = 'login' }"}});
  auto table = LuaManager::Instance().Fetch("UI/Login");
  ASSERT_TRUE(table);
  EXPECT_EQ(Eval("require('ui.login').name"), "login");
  EXPECT_EQ(Eval("require('UI.LOGIN').name"), "login");
}

TEST_F(LuaManagerTest, BundlesBeforeInitiateAreQueuedAndLaterOnesReadAtOnce) {
  WriteBundle("lua_a", {{"a", "return { v = 'a1' }"}, {"shared", "return { v = 'from a' }"}});
  WriteBundle("lua_b", {{"shared", "return { v = 'from b' }"}});
  auto& m = LuaManager::Instance();
  m.StartInit();
  m.LoadLuaBundle("lua_a");
  // The fixture's bundle source notes each name it is asked for, so an empty list proves that the
  // name was queued and no file was touched.
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(m.queuedBundles.size(), 1u);
  m.Initiate();
  EXPECT_EQ(opened, (std::vector<std::string>{"lua_a"}));
  // The bundle is released once its scripts are read; the fetches below work from what the manager
  // keeps.
  EXPECT_EQ(unloaded, (std::vector<std::string>{"lua_a"}));
  EXPECT_TRUE(m.queuedBundles.empty());
  auto* L = m.state()->L();
  // Pushes the table and its field, then pops both. The text is copied into a std::string first
  // because Lua owns the characters only while the value is reachable.
  auto fieldV = [&](const engine::LuaTable& t) {
    t.Push(L);
    lua_getfield(L, -1, "v");
    std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 2);
    return v;
  };
  EXPECT_EQ(fieldV(m.Fetch("shared")), "from a");
  EXPECT_NE(m.Fetch("shared") , m.Fetch("shared"));  // every fetch makes a fresh table
  m.LoadLuaBundle("lua_b");  // read at once; the later bundle wins
  // This is the first require of the name, so no module cached from lua_a can answer in place of
  // the new source.
  EXPECT_EQ(Eval("require('shared').v"), "from b");
  EXPECT_EQ(fieldV(m.Fetch("shared")), "from b");
  m.LoadLuaBundle("lua_missing");
  EXPECT_TRUE(Logged(LogLevel::Error, "No lua bundle for lua_missing"));
}

TEST_F(LuaManagerTest, MissingScriptsAreReported) {
  Start({});
  auto& m = LuaManager::Instance();
  EXPECT_FALSE(m.GetBytes("nothing"));
  EXPECT_TRUE(Logged(LogLevel::Error, "No lua in bundle: nothing"));
  EXPECT_FALSE(m.Fetch("nothing"));
  EXPECT_TRUE(Logged(LogLevel::Error, "No lua: nothing"));
}

// A chunk that returns the wrong type or raises while running gives an empty result, but one that
// does not compile throws std::runtime_error with the chunk name in its text.
TEST_F(LuaManagerTest, DoTableAndDoFunction) {
  Start({});
  auto& m = LuaManager::Instance();
  EXPECT_TRUE(m.DoTable("return {}", "t"));
  EXPECT_FALSE(m.DoTable("return 1", "t"));
  // The three leading bytes are the UTF-8 byte order mark, which must not break compilation.
  EXPECT_TRUE(m.DoFunction("\xEF\xBB\xBFreturn function() end", "f"));
  EXPECT_FALSE(m.DoFunction("return {}", "f"));
  EXPECT_FALSE(m.DoTable("error('at run time')", "runs"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Failed to do LuaState.DoTable: runs"));
  EXPECT_FALSE(m.DoFunction("error('at run time')", "runs2"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Failed to do LuaState.DoFunction: runs2"));
  try {
    m.DoTable("return {", "broken");
    FAIL() << "compile error not raised";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("broken"), std::string::npos);
  }
}

TEST_F(LuaManagerTest, GlobalValuesAreSetAtInitiate) {
  auto& m = LuaManager::Instance();
  EXPECT_TRUE(m.AddGlobalValue("ChannelName", "ferrow_google"));
  EXPECT_TRUE(m.AddGlobalValue("RELEASE", "RELEASE"));
  // A name can be added once; the refused call leaves the first value in place, as the script sees
  // below.
  EXPECT_FALSE(m.AddGlobalValue("RELEASE", "again"));
  Start({});
  EXPECT_EQ(Eval("ChannelName .. RELEASE"), "ferrow_googleRELEASE");
  // Forgetting the values also frees their names, so RELEASE can be added again.
  m.ClearGlobalValues();
  EXPECT_TRUE(m.AddGlobalValue("RELEASE", "again"));
}

// The first call looks up Later.Run, finds nothing and remembers the miss, so defining the
// function afterwards has no effect. Now.Run exists before its first call and runs: 2 + 3 = 5.
TEST_F(LuaManagerTest, CallMyFuntionCachesMissesForever) {
  Start({});
  auto& m = LuaManager::Instance();
  m.CallMyFuntion("Later.Run", 1);
  m.state()->Run("Later = { Run = function(x) ran = x end }", "=def", nullptr);
  lua_pop(m.state()->L(), 1);
  m.CallMyFuntion("Later.Run", 2);
  EXPECT_EQ(Eval("ran"), "nil");
  m.state()->Run("Now = { Run = function(a, b) ran = a + b end }", "=def", nullptr);
  lua_pop(m.state()->L(), 1);
  m.CallMyFuntion("Now.Run", 2, 3);
  EXPECT_EQ(Eval("ran"), "5");
}

TEST_F(LuaManagerTest, DestroyLuaStateStartsOver) {
  Start({{"m", "return {}"}});
  auto& m = LuaManager::Instance();
  m.state()->SetGlobalString("marker", "old");
  m.DestroyLuaState();
  EXPECT_EQ(m.initState, LuaManager::State::Unknown);
  EXPECT_FALSE(m.scripts.has_value());
  // The bundle file is still in the test's folder, but the manager is back before Initiate, so the
  // name is queued again.
  m.LoadLuaBundle("lua_main");
  EXPECT_EQ(m.queuedBundles.size(), 1u);
  m.StartInit();
  m.Initiate();
  // The marker was set in the old state; nil shows that a new one was created.
  EXPECT_EQ(Eval("marker"), "nil");
  EXPECT_TRUE(m.Fetch("m"));
}

// Drops the script folder and the last extension only, so a.b.lua becomes a.b. A path outside that
// folder gives an empty name.
TEST_F(LuaManagerTest, ModulePaths) {
  EXPECT_EQ(LuaManager::ModulePath("assets/hotres/lua2/ui/login.bytes"), "ui/login");
  EXPECT_EQ(LuaManager::ModulePath("assets/hotres/lua2/a.b.lua"), "a.b");
  EXPECT_EQ(LuaManager::ModulePath("assets/hotres/lua2/noext"), "noext");
  EXPECT_EQ(LuaManager::ModulePath("assets/hotres/other/x.bytes"), "");
}

}  // namespace
