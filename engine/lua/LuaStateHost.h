#pragma once
// The component that ticks a script state once per frame (its Update), so that frame ticks
// added by scripts and C++ run with the frame's time.
#include "engine/core/Behaviour.h"
#include "engine/lua/LuaState.h"

namespace engine {

class LuaStateHost : public Behaviour {
 public:
  std::string_view TypeName() const override { return "LuaStateHost"; }
  bool IsA(std::string_view typeName) const override { return typeName == "LuaStateHost" || Behaviour::IsA(typeName); }

  void SetState(LuaState* state) { state_ = state; }
  LuaState* state() const { return state_; }
  void Update() override;

 private:
  LuaState* state_ = nullptr;
};

}  // namespace engine
