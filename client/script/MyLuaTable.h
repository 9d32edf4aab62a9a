#pragma once
// One script table and its method calls: the table a script module returned, the methods looked
// up so far (misses included, so a method added later is not found), and the calls themselves.
// A failing call is logged as a warning and gives none.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/lua/LuaState.h"

namespace HelpLuaCommon {

// What a failed script call left: its message and where it happened (the traceback).
struct LuaFailure {
  std::string message;
  std::string source;
};

class MyLuaTable {
 public:
  explicit MyLuaTable(std::string path);
  ~MyLuaTable() { Dispose(); }
  MyLuaTable(const MyLuaTable&) = delete;
  MyLuaTable& operator=(const MyLuaTable&) = delete;

  const std::string& lua() const { return lua_; }
  const engine::LuaTable& table() const { return table_; }
  bool disposed() const { return disposed_; }

  engine::LuaFunction GetFunction(const std::string& name);
  // Calls table[name](table, args...); none when there is no table or function, or it failed.
  template <class... A>
  engine::LuaRef CallMethod(const std::string& name, A&&... args) {
    static_assert(sizeof...(A) <= 4);
    if (!table_ || name.empty()) return {};
    return CallMethod(GetFunction(name), std::forward<A>(args)...);
  }
  template <class... A>
  engine::LuaRef CallMethod(const engine::LuaFunction& fn, A&&... args) {
    if (!table_ || !fn) return {};
    lua_State* L = fn.State();
    int base = PushCall(L, fn);
    (engine::LuaPush(L, std::forward<A>(args)), ...);
    return FinishCall(L, base, static_cast<int>(sizeof...(A)) + 1);
  }
  // The per-frame form: no result, no lookup.
  void CallNoResult(const engine::LuaFunction& fn) { CallFrame(fn, table_); }
  // fn(table) with failures reported like CallMethod's; reads nothing but the two references.
  static void CallFrame(const engine::LuaFunction& fn, const engine::LuaRef& table);

  template <class V>
  void SetValue(std::string_view key, V&& value) {
    if (!table_) return;
    lua_State* L = table_.State();
    table_.Push(L);
    lua_pushlstring(L, key.data(), key.size());
    engine::LuaPush(L, std::forward<V>(value));
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  // The table's reference number in the state, or none (LUA_NOREF).
  int GetTableRef() const { return table_.RefNumber(); }
  void Dispose();

  static std::string FormatException(const LuaFailure& failure);

 private:
  static void PushHandler(lua_State* L);
  // Pushes the error handler, the function and the table; returns the handler's index.
  int PushCall(lua_State* L, const engine::LuaFunction& fn);
  engine::LuaRef FinishCall(lua_State* L, int base, int nargs);

  std::string lua_;
  engine::LuaTable table_;
  std::unordered_map<std::string, engine::LuaFunction> functions_;
  bool disposed_ = false;
};

}  // namespace HelpLuaCommon
