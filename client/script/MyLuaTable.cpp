#include "client/script/MyLuaTable.h"

#include "client/script/LuaManager.h"
#include "client/util/Logger.h"

namespace HelpLuaCommon {
namespace {

// The traceback of the last failed call, kept apart from its message (main thread only).
std::string& LastSource() {
  static std::string source;
  return source;
}

int Handler(lua_State* L) {
  luaL_traceback(L, L, nullptr, 1);
  size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  LastSource().assign(s ? s : "", len);
  lua_pop(L, 1);
  if (!lua_isstring(L, 1)) {
    if (!luaL_callmeta(L, 1, "__tostring")) lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    return 1;
  }
  lua_settop(L, 1);
  return 1;
}

}  // namespace

MyLuaTable::MyLuaTable(std::string path) : lua_(std::move(path)) {
  // A script that does not compile leaves the wrapper without a table, like a missing one.
  try {
    table_ = LuaManager::Instance().Fetch(lua_);
  } catch (const std::exception& e) {
    Logger::LogError(e.what());
  }
}

engine::LuaFunction MyLuaTable::GetFunction(const std::string& name) {
  if (!table_) return {};
  auto it = functions_.find(name);
  if (it != functions_.end()) return it->second;
  // The table's __index may be script code that raises: the lookup runs protected, and a
  // lookup that fails is a miss like any other.
  lua_State* L = table_.State();
  const int top = lua_gettop(L);
  PushHandler(L);
  lua_pushcfunction(L, [](lua_State* S) -> int {
    lua_gettable(S, 1);
    return 1;
  });
  table_.Push(L);
  lua_pushlstring(L, name.data(), name.size());
  engine::LuaFunction fn;
  if (lua_pcall(L, 2, 1, top + 1) != 0) {
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    Logger::LogWarning(FormatException({std::string(s ? s : "", len), LastSource()}));
  } else if (lua_isfunction(L, -1)) {
    fn = engine::LuaFunction(L, -1);
  }
  lua_settop(L, top);
  functions_.emplace(name, fn);
  return fn;
}

void MyLuaTable::PushHandler(lua_State* L) {
  // The handler is made once per state and kept in the registry: pushing a C function makes a
  // new closure each time, which per-frame calls cannot afford.
  lua_pushlightuserdata(L, reinterpret_cast<void*>(&Handler));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_pushcfunction(L, &Handler);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&Handler));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
}

int MyLuaTable::PushCall(lua_State* L, const engine::LuaFunction& fn) {
  PushHandler(L);
  int base = lua_gettop(L);
  fn.Push(L);
  table_.Push(L);
  return base;
}

engine::LuaRef MyLuaTable::FinishCall(lua_State* L, int base, int nargs) {
  if (lua_pcall(L, nargs, 1, base) != 0) {
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    LuaFailure failure{std::string(s ? s : "", len), LastSource()};
    lua_settop(L, base - 1);
    Logger::LogWarning(FormatException(failure));
    return {};
  }
  engine::LuaRef result(L, -1);
  lua_settop(L, base - 1);
  return result;
}

void MyLuaTable::CallFrame(const engine::LuaFunction& fn, const engine::LuaRef& table) {
  lua_State* L = fn.State();
  if (!L || !table) return;
  PushHandler(L);
  int base = lua_gettop(L);
  fn.Push(L);
  table.Push(L);
  if (lua_pcall(L, 1, 0, base) != 0) {
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    LuaFailure failure{std::string(s ? s : "", len), LastSource()};
    lua_settop(L, base - 1);
    Logger::LogWarning(FormatException(failure));
    return;
  }
  lua_settop(L, base - 1);
}

void MyLuaTable::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  table_.Reset();
  functions_.clear();
}

std::string MyLuaTable::FormatException(const LuaFailure& failure) {
  std::string source = failure.source.empty()
                           ? std::string("<no source>")
                           : failure.source.substr(0, failure.source.size() >= 2 ? failure.source.size() - 2 : 0);
  return failure.message + "\nLua (at " + source + ")";
}

}  // namespace HelpLuaCommon
