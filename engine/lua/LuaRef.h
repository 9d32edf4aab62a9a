#pragma once
// A reference to a Lua value kept in the state's registry (a function passed as a callback, a
// script table held by a component). Copies share one registry slot; the slot is released when
// the last copy goes, and never after its state has been closed.
#include <memory>

extern "C" {
#include <lua.h>
}

namespace engine {

// Shared with every reference; cleared when the state closes so late releases do nothing.
struct LuaStateLife {
  lua_State* L = nullptr;
  bool alive = true;
};

class LuaRef {
 public:
  LuaRef() = default;
  // References the value at `index` of L's stack (nil gives an empty reference).
  LuaRef(lua_State* L, int index);

  bool Valid() const { return life_ && life_->alive; }
  explicit operator bool() const { return Valid(); }
  // Pushes the value (nil when empty or when the state is gone) onto `L` (default: the main state).
  void Push(lua_State* L = nullptr) const;
  lua_State* State() const { return Valid() ? life_->L : nullptr; }
  // The registry reference number, or LUA_NOREF.
  int RefNumber() const { return Valid() ? ref_ : LUA_NOREF; }
  int Type() const;
  void Reset() {
    slot_.reset();
    life_ = nullptr;
    ref_ = LUA_NOREF;
  }
  bool operator==(const LuaRef& other) const { return slot_ == other.slot_; }

 private:
  struct Slot {
    std::shared_ptr<LuaStateLife> life;
    int ref = LUA_NOREF;
    ~Slot();
  };
  // The state's life and the reference number are kept beside the shared slot as well, so
  // per-frame calls read them without touching the slot's memory.
  std::shared_ptr<Slot> slot_;
  LuaStateLife* life_ = nullptr;
  int ref_ = LUA_NOREF;
};

}  // namespace engine
