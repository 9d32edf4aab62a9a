#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/script/LuaManager.h"
#include "engine/lua/LuaState.h"

namespace {

// The class names the state's registry holds: every registered class keeps its instance
// metatable there under its class record, with the class name in "__name".
std::set<std::string> registeredClassNames(engine::LuaState& state) {
  lua_State* L = state.L();
  std::set<std::string> names;
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
    if (lua_type(L, -2) == LUA_TLIGHTUSERDATA && lua_istable(L, -1)) {
      lua_getfield(L, -1, "__name");
      if (lua_type(L, -1) == LUA_TSTRING) names.insert(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  return names;
}

TEST(ApiDoc, ListsEveryClassTheRegistryHolds) {
  engine::LuaState state;
  ASSERT_FALSE(LuaManager::RegisterAll(state).has_value());
  const auto names = registeredClassNames(state);
  ASSERT_GT(names.size(), 20u);  // the engine, widget and system classes, not an empty state
  const std::string doc = LuaManager::ApiMarkdown();
  for (const auto& name : names) EXPECT_NE(doc.find("\n### `" + name + "`\n"), std::string::npos) << name;
  EXPECT_EQ(state.Api().Classes().size(), names.size());
}

TEST(ApiDoc, ListsMembersAndSaysHowItIsMade) {
  const std::string doc = LuaManager::ApiMarkdown();
  EXPECT_NE(doc.find("client --api-doc > docs/script-api.md"), std::string::npos);
  // A member of a widely used class, in the form a script writes it.
  EXPECT_NE(doc.find("### `engine.GameObject`"), std::string::npos);
  EXPECT_NE(doc.find("`engine.GameObject.Find(...)`: static method"), std::string::npos);
  EXPECT_NE(doc.find("Inherits every member of `"), std::string::npos);
}

}  // namespace
