/*
 * Routes the state's log output into lines and turns the outcome of a chunk into a string that a
 * test can compare. Number and Text go through Run: they assign the expression to the global
 * result, then read it back and pop it, so each call overwrites the result before it.
 */
#pragma once
// Runs Lua snippets in a fresh state and collects what they log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lua/LuaState.h"

namespace engine::test {

class LuaFixture : public ::testing::Test {
 protected:
  LuaFixture() {
    state.SetLogSink([this](LuaLogLevel level, std::string_view text) { lines.push_back({level, std::string(text)}); });
  }

  // Runs the chunk; "" when it succeeded, else the error message.
  std::string Run(const std::string& code) {
    std::string error;
    auto r = state.Run(code, "=test", &error);
    if (r == LuaState::RunResult::Ok) {
      // A successful run leaves a value on the Lua stack; popping it keeps the stack level between
      // calls.
      lua_pop(state.L(), 1);
      return "";
    }
    // A failure without a message still returns text, because an empty string means success.
    return error.empty() ? "error" : error;
  }
  double Number(const std::string& expr) {
    EXPECT_EQ(Run("result = " + expr), "");
    lua_getglobal(state.L(), "result");
    double v = lua_tonumber(state.L(), -1);
    lua_pop(state.L(), 1);
    return v;
  }
  std::string Text(const std::string& expr) {
    EXPECT_EQ(Run("result = tostring(" + expr + ")"), "");
    lua_getglobal(state.L(), "result");
    std::string v = lua_tostring(state.L(), -1) ? lua_tostring(state.L(), -1) : "";
    lua_pop(state.L(), 1);
    return v;
  }
  bool Contains(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

  struct Line {
    LuaLogLevel level;
    std::string text;
  };
  LuaState state;
  std::vector<Line> lines;
};

}  // namespace engine::test
