/*
 * Gives each script test a fresh world, an empty LuaManager and a record of what was logged. SetUp
 * points the manager at bundles in the test's own folder, Start writes and loads one, and Run,
 * Eval and Step then drive scripts and frames. The manager and the logger outlive a test, so
 * TearDown removes what SetUp put into them.
 */
#pragma once
// A script host over real bundle files in a temporary folder, and a world to step.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/script/LuaManager.h"
#include "client/util/Logger.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/World.h"
#include "tests/support/TestFolder.h"

namespace script_test {

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<engine::World>();
    // Made current before any script runs, so that objects created from scripts land in this
    // world.
    world->MakeCurrent();
    // The listener writes into this fixture and so must be removed in TearDown before the fixture
    // is gone.
    listener = Logger::AddListener([this](LogLevel level, std::string_view text) { log.push_back({level, std::string(text)}); });
    auto& m = LuaManager::Instance();
    // The manager is shared, so state and global values left by an earlier test are cleared first.
    m.DestroyLuaState();
    m.ClearGlobalValues();
    m.SetBundleSource({[this](const std::string& name) -> std::shared_ptr<engine::AssetBundle> {
                         // Noted before the file is looked for, so names of missing bundles are
                         // listed too.
                         opened.push_back(name);
                         auto path = dir / name;
                         if (!std::filesystem::exists(path)) return nullptr;
                         return engine::AssetBundle::LoadFromFile(path.string());
                       },
                       [this](const std::string& name) { unloaded.push_back(name); }});
  }
  void TearDown() override {
    // The Lua state goes while the world still exists, because scripts may hold its objects. The
    // listener is still there at this point and records what is logged.
    LuaManager::Instance().DestroyLuaState();
    Logger::RemoveListener(listener);
    world.reset();
  }

  // Writes a script bundle: module path -> source.
  void WriteBundle(const std::string& name, const std::map<std::string, std::string>& scripts) {
    engine::BundleWriter writer;
    for (auto& [path, source] : scripts)
      writer.Add("assets/hotres/lua2/" + path + ".bytes", std::vector<uint8_t>(source.begin(), source.end()));
    ASSERT_TRUE(writer.WriteTo((dir / name).string()));
  }
  // Starts the state and reads the given bundles.
  void Start(const std::map<std::string, std::string>& scripts) {
    WriteBundle("lua_main", scripts);
    auto& m = LuaManager::Instance();
    // The load falls between the two calls, so the name is only queued and Initiate reads it.
    m.StartInit();
    m.LoadLuaBundle("lua_main");
    m.Initiate();
  }
  // Takes an expression, not a statement, and passes it through tostring, so nil comes back as
  // "nil" and a table as its address. A failure comes back as "ERR:" and the message, which no
  // expected value matches.
  std::string Eval(const std::string& code) {
    auto* state = LuaManager::Instance().state();
    std::string error;
    if (state->Run("return tostring(" + code + ")", "=eval", &error) != engine::LuaState::RunResult::Ok) return "ERR:" + error;
    std::string v = lua_tostring(state->L(), -1);
    lua_pop(state->L(), 1);
    return v;
  }
  // Runs a chunk; its error text, or "" when it ran.
  std::string Run(const std::string& code) {
    std::string error;
    auto* state = LuaManager::Instance().state();
    if (state->Run(code, "=test", &error) != engine::LuaState::RunResult::Ok) return error;
    lua_pop(state->L(), 1);
    return "";
  }
  // Searches everything logged since SetUp for a part of the text at exactly this level.
  bool Logged(LogLevel level, const std::string& part) const {
    for (auto& l : log)
      if (l.level == level && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  void Step(int frames = 1) {
    // A frame lasts 0.02 seconds, so Step(3) moves the world on by 0.06.
    for (int i = 0; i < frames; ++i) world->Step(0.02);
  }

  struct Line {
    LogLevel level;
    std::string text;
  };
  std::unique_ptr<engine::World> world;
  TestFolder dir{"lua"};
  std::vector<Line> log;
  // Bundle names in the order the manager asked for them and gave them back.
  std::vector<std::string> opened, unloaded;
  int listener = 0;
};

}  // namespace script_test
