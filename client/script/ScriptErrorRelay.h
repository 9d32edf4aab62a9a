#pragma once
// Hands engine error messages to the script's error callback on the main thread. The engine's
// log handler may run on any thread, but the script state may only be entered from the main
// thread: the handler queues the message text (under the boot's log lock and the relay's own),
// and every frame the queued texts go to the callback, oldest first, with the text alone.
//
// The boot's CaptureError(callback):
//   relay.Install(callback, world)            (false: one was installed already, keep it)
//   engine log handler: { lock(logLock); relay.HandleLog(text, stack, type); }
// and RestartGame: relay.Reset().
#include <deque>
#include <mutex>
#include <string>

#include "engine/log/EngineLog.h"
#include "engine/lua/LuaStack.h"

namespace engine {
class World;
}

class ScriptErrorRelay {
 public:
  static ScriptErrorRelay& Instance();

  // Installs the callback and the per-frame delivery on the world; false when a callback is
  // installed already (the new one is ignored).
  bool Install(engine::LuaFunction callback, engine::World& world);
  bool HasCallback() const;
  // Any thread: queues the text of an error or exception message while a callback is installed.
  void HandleLog(const std::string& text, const std::string& stack, engine::LogType type);
  // Main thread: delivers every queued text, in the order they came. The world's hook calls it.
  void DeliverPending();
  // Forgets the callback and the queued texts and removes the per-frame delivery.
  void Reset();
  size_t PendingCount() const;

 private:
  mutable std::mutex lock_;
  std::deque<std::string> pending_;
  bool installed_ = false;
  engine::LuaFunction callback_;  // main thread only
  engine::World* world_ = nullptr;
  int hook_ = 0;
};
