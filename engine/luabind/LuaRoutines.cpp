/*
 * Drives a Lua coroutine from a C++ one: StartCoroutine moves the script function to a new Lua
 * thread and hands it to the behaviour as a Routine. Run then alternates between resuming that
 * thread and awaiting the engine wait that Classify picks from the yielded value. An object to
 * wait on is polled through KeepWaiting. Register exposes the three wait classes whose boxes
 * Classify recognises.
 */
#include "engine/luabind/LuaRoutines.h"

#include "engine/core/Behaviour.h"
#include "engine/lua/LuaState.h"
#include "engine/routine/Routine.h"

namespace engine {
namespace {

std::shared_ptr<WaitSeconds> NewWaitSeconds(double s) { return std::make_shared<WaitSeconds>(WaitSeconds{s}); }
std::shared_ptr<WaitRealSeconds> NewWaitRealtime(double s) {
  return std::make_shared<WaitRealSeconds>(WaitRealSeconds{s});
}
std::shared_ptr<WaitFrameEnd> NewWaitFrameEnd() { return std::make_shared<WaitFrameEnd>(); }

enum class Wait { NextFrame, Seconds, Realtime, EndOfFrame, Object };

// What the value the coroutine yielded asks for.
Wait Classify(lua_State* co, double& seconds) {
  // A bare yield leaves the stack empty, so index -1 must not be read before this check.
  if (lua_gettop(co) == 0) return Wait::NextFrame;
  // lua_type is strict: a numeric string such as "2" is not taken as seconds.
  if (lua_type(co, -1) == LUA_TNUMBER) {
    seconds = lua_tonumber(co, -1);
    return Wait::Seconds;
  }
  if (LuaBox* box = LuaToBox(co, -1)) {
    // Classes are told apart by the address of their descriptor; a box of some other class becomes
    // an Object wait.
    if (box->cls == &LuaClassOf<WaitSeconds>()) {
      seconds = static_cast<WaitSeconds*>(box->ptr)->seconds;
      return Wait::Seconds;
    }
    if (box->cls == &LuaClassOf<WaitRealSeconds>()) {
      seconds = static_cast<WaitRealSeconds*>(box->ptr)->seconds;
      return Wait::Realtime;
    }
    if (box->cls == &LuaClassOf<WaitFrameEnd>()) return Wait::EndOfFrame;
    return Wait::Object;
  }
  return Wait::NextFrame;
}

// Reads `keepWaiting` of the wait object kept in the registry; false when it cannot be read.
bool KeepWaiting(const LuaRef& object) {
  lua_State* L = object.State();
  if (!L) return false;
  int top = lua_gettop(L);
  // The property read may run script code that raises, so it happens inside a protected call; an
  // error counts as false and ends the wait.
  lua_pushcfunction(L, [](lua_State* S) -> int {
    lua_getfield(S, 1, "keepWaiting");
    return 1;
  });
  object.Push(L);
  bool keep = lua_pcall(L, 1, 1, 0) == 0 && lua_toboolean(L, -1);
  lua_settop(L, top);
  return keep;
}

Routine Run(LuaRef thread, int nargs) {
  for (;;) {
    lua_State* L = thread.State();
    if (!L) co_return;
    thread.Push(L);
    lua_State* co = lua_tothread(L, -1);
    // The reference held in this coroutine's frame keeps the Lua thread from being collected once
    // it is off the stack.
    lua_pop(L, 1);
    int status = lua_resume(co, nargs);
    // The arguments go in with the first resume; later ones pass nothing, so yield returns no
    // values to the script.
    nargs = 0;
    if (status == 0) co_return;
    if (status != LUA_YIELD) {
      const char* msg = lua_tostring(co, -1);
      luaL_traceback(L, co, msg ? msg : "error in a routine", 0);
      if (LuaState* state = LuaState::From(L)) state->Log(LuaLogLevel::Error, lua_tostring(L, -1));
      lua_pop(L, 1);
      co_return;
    }
    double seconds = 0;
    Wait wait = Classify(co, seconds);
    // The reference has to be taken before the stack is cleared below, which removes the yielded
    // object.
    LuaRef object = wait == Wait::Object ? LuaRef(co, -1) : LuaRef();
    lua_settop(co, 0);
    switch (wait) {
      case Wait::NextFrame: co_await NextFrame{}; break;
      case Wait::Seconds: co_await Seconds{seconds}; break;
      case Wait::Realtime: co_await SecondsRealtime{seconds}; break;
      case Wait::EndOfFrame: co_await EndOfFrame{}; break;
      case Wait::Object: co_await While{[object] { return KeepWaiting(object); }}; break;
    }
  }
}

}  // namespace

int LuaRoutines::StartCoroutine(lua_State* L) {
  auto* host = LuaStack<Behaviour*>::Is(L, 1) ? LuaStack<Behaviour*>::Get(L, 1) : nullptr;
  if (!host || !lua_isfunction(L, 2)) LuaRaise(L, "No matched override function StartCoroutine to call");
  int n = lua_gettop(L);
  lua_State* co = lua_newthread(L);
  LuaRef thread(L, -1);
  lua_pop(L, 1);
  // For host:StartCoroutine(fn, a, b), n is 4: three values move to the new thread and Run is told
  // of 2 arguments.
  for (int i = 2; i <= n; ++i) lua_pushvalue(L, i);
  lua_xmove(L, co, n - 1);  // the function and its arguments
  Coroutine started = host->StartCoroutine(Run(thread, n - 2));
  lua_pushboolean(L, static_cast<bool>(started));
  return 1;
}

void LuaRoutines::Register(LuaRegistrar& reg) {
  reg.Class<WaitSeconds>("engine.WaitSeconds").Factory<&NewWaitSeconds>();
  reg.Class<WaitRealSeconds>("engine.WaitRealSeconds").Factory<&NewWaitRealtime>();
  reg.Class<WaitFrameEnd>("engine.WaitFrameEnd").Factory<&NewWaitFrameEnd>();
}

}  // namespace engine
