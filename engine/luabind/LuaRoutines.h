#pragma once
// Script routines: a script function run as a Lua coroutine on a behaviour's routine host.
// Each value it yields says what to wait for: WaitSeconds(s), WaitRealSeconds(s),
// WaitFrameEnd(), a number of seconds, an object with a true `keepWaiting` property
// (checked every frame), or anything else (nil) for the next frame. The routine ends when the
// function returns or fails (the failure is logged with its traceback), or when its host stops it.
#include "engine/lua/LuaClass.h"

namespace engine {

class Behaviour;

struct WaitSeconds {
  double seconds = 0;
};
struct WaitRealSeconds {
  double seconds = 0;
};
struct WaitFrameEnd {};

class LuaRoutines {
 public:
  // behaviour:StartCoroutine(fn, ...) -- raw: reads the stack.
  static int StartCoroutine(lua_State* L);
  static void Register(LuaRegistrar& reg);
};

}  // namespace engine
