/*
 * Tests the global script environment: module loading, printing, import, coroutines, compile rules
 * and frame callbacks. Instead of files, the loader looks names up in a map that each test fills
 * before running its script. Printed lines and reported errors are collected by the base fixture,
 * so their text and level can be checked. The frame test also needs a world with a host component,
 * which passes each step on to Lua.
 */
#include <map>

#include "engine/core/World.h"
#include "engine/lua/LuaStateHost.h"
#include "tests/engine/lua/LuaTestSupport.h"

using namespace engine;
using engine::test::LuaFixture;

namespace {

class EnvironmentTest : public LuaFixture {
 protected:
  EnvironmentTest() {
    state.SetLoader([this](std::string_view name) -> std::optional<std::string> {
      auto it = modules.find(std::string(name));
      // An empty result means the module does not exist, which scripts see as "Can't find"
      // followed by the name.
      if (it == modules.end()) return std::nullopt;
      return it->second;
    });
  }
  std::map<std::string, std::string> modules;
};

TEST_F(EnvironmentTest, RequireDofileAndLoadfileUseTheLoader) {
  modules["m.one"] = "loads = (loads or 0) + 1; return { value = 7 }";
  // The chunk raises loads each time it runs. Two requires give 7 + 7 = 14 but run it once, so
  // loads stays 1.
  EXPECT_EQ(Number("require('m.one').value + require('m.one').value"), 14);
  EXPECT_EQ(Number("loads"), 1);
  modules["d"] = "return 1, 2";
  EXPECT_EQ(Number("select('#', dofile('d'))"), 2);
  EXPECT_EQ(Number("loadfile('d')()"), 1);
  EXPECT_TRUE(Contains(Run("dofile('missing')"), "Can't find missing"));
  EXPECT_TRUE(Contains(Run("loadfile('missing')"), "Can't find missing"));
  // A syntax error on purpose: the message must name the module and the line.
  modules["broken"] = "local = 1";
  std::string error = Run("require('broken')");
  EXPECT_TRUE(Contains(error, "broken:1:")) << error;
  EXPECT_TRUE(Contains(Run("dofile('broken')"), "broken:1:"));
}

TEST_F(EnvironmentTest, ChunkNamesCarryTheModuleName) {
  modules["where"] = "return debug.getinfo(1, 'S').source";
  // Lua treats a chunk name starting with @ as a file name, so error messages show "where:" and
  // the line.
  EXPECT_EQ(Text("dofile('where')"), "@where");
}

TEST_F(EnvironmentTest, PrintFamilyJoinsWithFourSpaces) {
  EXPECT_EQ(Run("print('a', 1, nil, true); printerror('e', 2); warn('w')"), "");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "a    1    nil    true");
  EXPECT_EQ(lines[0].level, LuaLogLevel::Info);
  EXPECT_EQ(lines[1].text, "e    2");
  EXPECT_EQ(lines[1].level, LuaLogLevel::Error);
  EXPECT_EQ(lines[2].level, LuaLogLevel::Warning);
  // print must look up the global tostring at call time, so a script's replacement takes effect.
  EXPECT_EQ(Run("tostring = function(v) return '<' .. type(v) .. '>' end; print(1, 'x')"), "");
  EXPECT_EQ(lines.back().text, "<number>    <string>");
}

TEST_F(EnvironmentTest, ImportCopiesKeysIntoTheGlobals) {
  EXPECT_EQ(Run("lib = { sub = { alpha = 1, beta = 2 } }; ok = import('lib.sub')"), "");
  EXPECT_EQ(Number("alpha + beta"), 3);
  EXPECT_EQ(Text("ok"), "true");
  EXPECT_EQ(Run("lib.one = { alpha = 5 }"), "");
  // alpha is already a global from the first import, so the second is refused rather than
  // overwriting it.
  EXPECT_TRUE(Contains(Run("import('lib.one')"), "alpha had existed, import can't overload it."));
  EXPECT_TRUE(Contains(Run("import('lib.nothing')"), "expect lib.nothing is type table"));
}

TEST_F(EnvironmentTest, ResumeReportsFailingRoutinesAndKeepsResults) {
  // The wrapped resume still returns false and the message as usual, and also logs the error with
  // a traceback.
  EXPECT_EQ(Run("co = coroutine.create(function() error('boom') end); ok, msg = coroutine.resume(co)"), "");
  EXPECT_EQ(Text("ok"), "false");
  EXPECT_TRUE(Contains(Text("msg"), "boom"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().level, LuaLogLevel::Error);
  EXPECT_TRUE(Contains(lines.back().text, "boom"));
  EXPECT_TRUE(Contains(lines.back().text, "traceback"));
  EXPECT_EQ(Run("co = coroutine.create(function(a) local b = coroutine.yield(a + 1); return b * 2 end)"), "");
  // The first resume passes a = 1 and yields 2. The second makes yield return 5, so the routine
  // ends with 10.
  EXPECT_EQ(Number("select(2, coroutine.resume(co, 1))"), 2);
  EXPECT_EQ(Number("select(2, coroutine.resume(co, 5))"), 10);
}

TEST_F(EnvironmentTest, MainStateAndJitOptionsArePresent) {
  EXPECT_EQ(Run("assert(__main_state ~= nil)"), "");
  EXPECT_EQ(Run("assert(jit and jit.status())"), "");
}

TEST_F(EnvironmentTest, ByteOrderMarkIsDroppedOnlyFromLongerBuffers) {
  std::string error;
  EXPECT_EQ(state.Run("\xEF\xBB\xBFreturn 5", "=bom", &error), LuaState::RunResult::Ok);
  // Run leaves the chunk's result on the Lua stack, so the test reads it and pops it.
  EXPECT_EQ(lua_tonumber(state.L(), -1), 5);
  lua_pop(state.L(), 1);
  // A buffer of exactly the three mark bytes is returned unchanged. One more byte is enough for
  // the mark to be dropped.
  EXPECT_EQ(LuaState::StripByteOrderMark("\xEF\xBB\xBF"), "\xEF\xBB\xBF");
  EXPECT_EQ(LuaState::StripByteOrderMark("\xEF\xBB\xBFx"), "x");
}

TEST_F(EnvironmentTest, CompileAndRuntimeErrorsAreDistinguished) {
  std::string error;
  EXPECT_EQ(state.Run("x = = 1", "=bad", &error), LuaState::RunResult::CompileError);
  EXPECT_TRUE(Contains(error, "bad:1:"));
  // This text compiles and fails only while running, unlike the one above.
  EXPECT_EQ(state.Run("error('late')", "=late", &error), LuaState::RunResult::RuntimeError);
  EXPECT_TRUE(Contains(error, "late"));
  EXPECT_EQ(Run("return 1"), "");
}

TEST_F(EnvironmentTest, GetPathFollowsDottedNames) {
  EXPECT_EQ(Run("a = { b = { c = function() return 3 end } }"), "");
  EXPECT_EQ(state.GetPath("a.b.c").Type(), LUA_TFUNCTION);
  // A missing step in the middle gives an empty reference instead of an error about indexing nil.
  EXPECT_FALSE(state.GetPath("a.x.c"));
  EXPECT_FALSE(state.GetPath("nothing"));
}

TEST_F(EnvironmentTest, FrameTicksRunFromTheHostComponent) {
  World world;
  auto* host = world.CreateGameObject("lua")->AddComponent<LuaStateHost>();
  // The host gets the address of the fixture's state, which outlives the world because the world
  // is local to this test.
  host->SetState(&state);
  EXPECT_EQ(Run("total = 0; id = FrameTick.Add(function(dt) total = total + dt end)"), "");
  world.Step(0.25);
  world.Step(0.25);
  // Two steps of 0.25 add up to 0.5, which shows that the step time reaches the callback. After
  // Remove the total must stay there.
  EXPECT_DOUBLE_EQ(Number("total"), 0.5);
  EXPECT_EQ(Run("FrameTick.Remove(id)"), "");
  world.Step(0.25);
  EXPECT_DOUBLE_EQ(Number("total"), 0.5);
  EXPECT_EQ(Run("FrameTick.Add(function() error('tick failed') end)"), "");
  world.Step(0.25);  // reported, the frame goes on
  EXPECT_TRUE(Contains(lines.back().text, "tick failed"));
}

}  // namespace

namespace {

// Bundled scripts are compiled from source only; a precompiled chunk never reaches the loader.
TEST_F(EnvironmentTest, PrecompiledChunksAreRefusedEverywhere) {
  std::string error;
  // The explicit length keeps the zero bytes, which would otherwise end the string early.
  const std::string bytecode("\x1bLJ\x02\x00\x00", 6);
  EXPECT_EQ(state.Run(bytecode, "@bundle", &error), LuaState::RunResult::CompileError);
  EXPECT_NE(error.find("wrong mode"), std::string::npos) << error;
  EXPECT_EQ(Number("(load(string.dump(function() return 1 end)) == nil) and 1 or 0"), 1);
  // Mode 'b' would normally refuse source text. The result 1 shows that the script's mode argument
  // is not followed, as a refusal would run the fallback and give 0.
  EXPECT_EQ(Number("(load('return 1', 'x', 'b') or function() return 0 end)()"), 1);
  EXPECT_EQ(Number("loadstring('return 5')()"), 5);
}

}  // namespace
