/*
 * Queues the text of logged errors and exceptions and hands it to one script callback in the
 * world's AfterUpdates phase. Install hooks DeliverPending into the frame, and Reset removes the
 * hook and drops what is still queued. The lock guards only the installed flag and the queue.
 */
#include "client/script/ScriptErrorRelay.h"

#include "engine/core/World.h"
#include "engine/lua/LuaState.h"

ScriptErrorRelay& ScriptErrorRelay::Instance() {
  static ScriptErrorRelay* relay = new ScriptErrorRelay();
  return *relay;
}

bool ScriptErrorRelay::Install(engine::LuaFunction callback, engine::World& world) {
  {
    std::lock_guard guard(lock_);
    // A second Install keeps the first callback until Reset.
    if (installed_) return false;
    installed_ = true;
  }
  callback_ = std::move(callback);
  world_ = &world;
  hook_ = world.AddHook(engine::FramePhase::AfterUpdates, [this] { DeliverPending(); });
  return true;
}

bool ScriptErrorRelay::HasCallback() const {
  std::lock_guard guard(lock_);
  return installed_;
}

void ScriptErrorRelay::HandleLog(const std::string& text, const std::string&, engine::LogType type) {
  if (type != engine::LogType::Error && type != engine::LogType::Exception) return;
  std::lock_guard guard(lock_);
  if (installed_) pending_.push_back(text);
}

void ScriptErrorRelay::DeliverPending() {
  std::deque<std::string> batch;
  {
    std::lock_guard guard(lock_);
    // Taken out in one swap so the callbacks run unlocked: an error logged by one enters
    // HandleLog, which takes this lock.
    batch.swap(pending_);
  }
  // A callback that fails logs an error itself; that message waits for the next frame.
  for (const std::string& text : batch) {
    // A callback may call Reset, which ends the batch here.
    if (!callback_) break;
    if (auto* state = engine::LuaState::From(callback_.State())) state->Call(callback_, text);
  }
}

void ScriptErrorRelay::Reset() {
  {
    std::lock_guard guard(lock_);
    installed_ = false;
    pending_.clear();
  }
  callback_.Reset();
  if (world_ && hook_) world_->RemoveHook(hook_);
  world_ = nullptr;
  hook_ = 0;
}

size_t ScriptErrorRelay::PendingCount() const {
  std::lock_guard guard(lock_);
  return pending_.size();
}
