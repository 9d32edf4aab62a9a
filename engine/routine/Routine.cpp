#include "engine/routine/Routine.h"

#include "engine/routine/RoutineHost.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

bool Coroutine::IsRunning() const { return state_ && !state_->finished && !state_->stopped; }

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

using Awaiter = Routine::Awaiter;

Awaiter Routine::promise_type::await_transform(EndOfFrame) { return {WaitKind::EndOfFrame}; }
Awaiter Routine::promise_type::await_transform(Seconds s) { return {WaitKind::Time, s.value}; }
Awaiter Routine::promise_type::await_transform(SecondsRealtime s) { return {WaitKind::Realtime, s.value}; }

Awaiter Routine::promise_type::await_transform(Until until) {
  auto predicate = std::move(until.predicate);
  return await_transform(std::function<bool()>([predicate] { return !predicate(); }));
}

Awaiter Routine::promise_type::await_transform(While w) {
  return await_transform(std::move(w.predicate));
}

Awaiter Routine::promise_type::await_transform(std::function<bool()> keepWaiting) {
  Awaiter awaiter{WaitKind::Predicate};
  awaiter.keepWaiting = std::move(keepWaiting);
  return awaiter;
}

Awaiter Routine::promise_type::await_transform(Coroutine other) {
  Awaiter awaiter{WaitKind::Nested};
  awaiter.child = other.State();
  return awaiter;
}

Awaiter Routine::promise_type::await_transform(Routine nested) {
  Awaiter awaiter{WaitKind::Nested};
  awaiter.child = state->scheduler->Start(*state->host, std::move(nested));
  return awaiter;
}

bool Routine::Awaiter::await_ready() const noexcept {
  switch (kind) {
    case WaitKind::Nested: return !child || child->finished || child->stopped;
    case WaitKind::Predicate: return !keepWaiting || !keepWaiting();
    default: return false;
  }
}

void FileFrameWait(RoutineState& state) {
  state.waitFrame = state.scheduler->Frame();
  state.scheduler->File(state);
}

void Routine::Awaiter::await_suspend(Handle handle) {
  RoutineState& state = *handle.promise().state;
  RoutineScheduler& scheduler = *state.scheduler;
  state.wait = kind;
  switch (kind) {
    case WaitKind::Frame: state.waitFrame = scheduler.Frame(); break;
    case WaitKind::Time: state.readyTime = scheduler.Time() + seconds; break;
    case WaitKind::Realtime: state.readyTime = scheduler.Realtime() + seconds; break;
    case WaitKind::Predicate: state.keepWaiting = std::move(keepWaiting); break;
    case WaitKind::Nested:
      state.child = child;
      child->parent = &state;
      return;  // woken when the child ends
    default: break;
  }
  scheduler.File(state);
}

}  // namespace engine
