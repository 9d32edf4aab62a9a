/*
 * Passes the frame's time to the attached state's Tick, and does nothing while none is set.
 */
#include "engine/lua/LuaStateHost.h"

#include "engine/core/Time.h"

namespace engine {

void LuaStateHost::Update() {
  if (state_) state_->Tick(Time::deltaTime());
}

}  // namespace engine
