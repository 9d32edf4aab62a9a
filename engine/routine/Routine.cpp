/*
 * Implements the counted handle to a started routine, the ownership of a coroutine frame, and the
 * translation of each co_await operand into an Awaiter. await_transform picks the wait kind,
 * await_ready decides whether to suspend at all, and await_suspend then records the wait in the
 * promise.
 */
#include "engine/routine/Routine.h"

#include "engine/routine/RoutineControl.h"
#include "engine/routine/RoutineHost.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

Coroutine::Coroutine(RoutineControl* control) noexcept : control_(control) {
  if (control_) control_->AddRef();
}

Coroutine::Coroutine(const Coroutine& other) noexcept : Coroutine(other.control_) {}

Coroutine& Coroutine::operator=(const Coroutine& other) noexcept {
  // The new reference is taken before the old one is released, so self-assignment can't drop the
  // last reference in between.
  if (other.control_) other.control_->AddRef();
  if (control_) control_->Release();
  control_ = other.control_;
  return *this;
}

Coroutine& Coroutine::operator=(Coroutine&& other) noexcept {
  if (this != &other) {
    if (control_) control_->Release();
    control_ = std::exchange(other.control_, nullptr);
  }
  return *this;
}

Coroutine::~Coroutine() {
  if (control_) control_->Release();
}

bool Coroutine::IsRunning() const { return control_ && control_->Running(); }

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    // Destroying the handle frees the whole frame with its locals. It is empty once Release() has
    // handed the frame over.
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept {
  if (control) control->error = std::current_exception();
}

using Awaiter = Routine::Awaiter;

Awaiter Routine::promise_type::await_transform(EndOfFrame) { return {WaitKind::EndOfFrame}; }
Awaiter Routine::promise_type::await_transform(Seconds s) { return {WaitKind::Time, false, s.value}; }
Awaiter Routine::promise_type::await_transform(SecondsRealtime s) { return {WaitKind::Realtime, false, s.value}; }

// With until set, KeepWaiting() is predicate() != true, so the wait lasts while the predicate
// returns false.
Awaiter Routine::promise_type::await_transform(Until until) {
  Awaiter awaiter{WaitKind::Predicate, true};
  awaiter.predicate = std::move(until.predicate);
  return awaiter;
}

// Passes the bare predicate to the std::function overload, where until stays false and the wait
// lasts while it returns true.
Awaiter Routine::promise_type::await_transform(While w) { return await_transform(std::move(w.predicate)); }

Awaiter Routine::promise_type::await_transform(std::function<bool()> keepWaiting) {
  Awaiter awaiter{WaitKind::Predicate};
  awaiter.predicate = std::move(keepWaiting);
  return awaiter;
}

Awaiter Routine::promise_type::await_transform(Coroutine other) {
  Awaiter awaiter{WaitKind::Nested};
  awaiter.child = std::move(other);
  return awaiter;
}

// The nested routine is started while the co_await operand is evaluated, before await_ready. This
// needs control, which is set when the outer routine is started; initial_suspend keeps its body
// from running earlier.
Awaiter Routine::promise_type::await_transform(Routine nested) {
  Awaiter awaiter{WaitKind::Nested};
  awaiter.child = control->scheduler->Start(*control->host, std::move(nested));
  return awaiter;
}

// A child that has already ended, an empty predicate or a condition already met continues without
// suspending. Time, realtime and end-of-frame waits suspend even for a length of 0.
bool Routine::Awaiter::await_ready() const {
  switch (kind) {
    case WaitKind::Nested: return !child.IsRunning();
    case WaitKind::Predicate: return !predicate || !KeepWaiting();
    default: return false;
  }
}

}  // namespace engine
