#include "engine/routine/RoutineScheduler.h"

#include <bit>
#include <type_traits>

#include "engine/log/EngineLog.h"
#include "engine/routine/RoutineControl.h"
#include "engine/routine/RoutineHost.h"

namespace engine {
namespace {

using Handle = Routine::Handle;
using Status = Routine::Status;

// Waits the frame-list pass polls.
bool Polled(WaitKind kind) { return kind >= WaitKind::Frame && kind <= WaitKind::Predicate; }

Handle FrameOf(Routine::promise_type& promise) { return Handle::from_promise(promise); }

// How a routine is resumed: marked running, and waiting one frame unless its next suspension
// says otherwise.
constexpr Status kResuming{WaitKind::Frame, Status::kRunning};

// The status is read whole on the pass's fast path.
using Word = uint16_t;
static_assert(sizeof(Status) == sizeof(Word) && std::is_trivially_copyable_v<Status>);
constexpr Word kWaitingFrameWord = std::bit_cast<Word>(Status{WaitKind::Frame, 0});
Word WordOf(const Status& status) { return std::bit_cast<Word>(status); }

}  // namespace

RoutineScheduler::RoutineScheduler()
    : errorSink_([](const std::string& text) { EngineLog::Exception(text); }) {}

RoutineScheduler::~RoutineScheduler() {
  std::vector<Coroutine> waiting;
  for (auto* list : {&frameWaiters_, &endOfFrameWaiters_})
    for (Handle handle : *list)
      if (handle) waiting.push_back(HandleOf(*handle.promise().control));
  for (auto& routine : waiting) Stop(*routine.Control());
}

void RoutineScheduler::SetClock(unsigned long long frame, double time, double realtime) {
  // A new frame: every routine on the list now waited through an earlier one.
  if (frame != frame_) settled_ = frameWaiters_.size();
  frame_ = frame;
  time_ = time;
  realtime_ = realtime;
}

size_t RoutineScheduler::WaitingCount() const {
  size_t count = 0;
  for (auto* list : {&frameWaiters_, &endOfFrameWaiters_})
    for (Handle handle : *list) count += handle ? 1 : 0;
  return count;
}

Coroutine RoutineScheduler::Start(RoutineHost& host, Routine routine) {
  if (!routine) return {};
  auto* control = new RoutineControl;
  control->refs = 1;  // the routine's own, given back when it ends
  control->handle = routine.Release();
  control->scheduler = this;
  control->host = &host;
  control->hostIndex = static_cast<uint32_t>(host.routines_.size());
  host.routines_.push_back(control);
  Promise& promise = control->handle.promise();
  promise.control = control;
  Coroutine started(control);
  Resume(promise);
  return started;
}

void RoutineScheduler::Resume(Promise& promise) {
  promise.status = kResuming;
  FrameOf(promise).resume();
  promise.status.flags &= ~Status::kRunning;
  Settle(promise);
}

// Files a routine that has just suspended (or ends one that has finished or was stopped).
void RoutineScheduler::Settle(Promise& promise) {
  if ((promise.status.flags & Status::kStopRequested) || FrameOf(promise).done()) return Finish(promise);
  switch (promise.status.wait) {
    case WaitKind::Frame:
    case WaitKind::Time:
    case WaitKind::Realtime:
    case WaitKind::Predicate:
      Arm(promise);
      return File(frameWaiters_, promise);
    case WaitKind::EndOfFrame: return File(endOfFrameWaiters_, promise);
    case WaitKind::Nested: {
      // Woken when the child ends; await_ready has seen it running.
      RoutineControl& self = *promise.control;
      RoutineControl& child = *promise.awaiter->child.Control();
      self.awaiting = &child;
      RoutineControl** last = &child.waiters;  // waiters go on in the order they began to wait
      while (*last) last = &(*last)->nextWaiter;
      *last = &self;
      return;
    }
    case WaitKind::None: return Finish(promise);  // not reached: only the final suspension has no wait
  }
}

void RoutineScheduler::File(std::vector<Handle>& list, Promise& promise) {
  promise.slot = static_cast<uint32_t>(list.size());
  list.push_back(FrameOf(promise));
}

void RoutineScheduler::Unlist(Promise& promise) {
  if (promise.slot == Promise::kUnlisted) return;
  auto& list = promise.status.wait == WaitKind::EndOfFrame ? endOfFrameWaiters_ : frameWaiters_;
  list[promise.slot] = {};
  promise.slot = Promise::kUnlisted;
}

void RoutineScheduler::ReportError(const char* what, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    errorSink_(std::string(what) + ": " + e.what());
  } catch (...) {
    errorSink_(what);
  }
}

void RoutineScheduler::Finish(Promise& promise) {
  RoutineControl& control = *promise.control;
  Unlist(promise);
  promise.status.flags |= Status::kStopRequested;  // no longer running, whatever happens next
  if (RoutineHost* host = std::exchange(control.host, nullptr)) {
    auto& list = host->routines_;
    size_t i = control.hostIndex;
    if (i < list.size() && list[i] == &control) {
      if (i + 1 != list.size()) {
        list[i] = list.back();
        list[i]->hostIndex = static_cast<uint32_t>(i);
      }
      list.pop_back();
    }
  }
  // Leave the child's waiters before the frame (and the awaiter holding the child) goes.
  if (RoutineControl* child = std::exchange(control.awaiting, nullptr)) {
    for (RoutineControl** link = &child->waiters; *link; link = &(*link)->nextWaiter)
      if (*link == &control) {
        *link = control.nextWaiter;
        break;
      }
    control.nextWaiter = nullptr;
  }
  if (auto error = std::exchange(control.error, nullptr)) ReportError("routine failed", error);
  // The frame's locals may stop or start routines as they go; the handle is empty by then.
  std::exchange(control.handle, {}).destroy();
  // The routines waiting for this one go on, unless their own host is going away.
  while (RoutineControl* waiter = control.waiters) {
    control.waiters = waiter->nextWaiter;
    waiter->nextWaiter = nullptr;
    waiter->awaiting = nullptr;
    Coroutine keep = HandleOf(*waiter);
    if (!waiter->Running() || !waiter->host || !waiter->host->RoutinesMayRun()) continue;
    Promise& parent = waiter->handle.promise();
    if (parent.status.wait != WaitKind::Nested || (parent.status.flags & Status::kRunning)) continue;
    waiter->scheduler->Resume(parent);  // the waiter may belong to another world
  }
  control.Release();
}

void RoutineScheduler::Stop(RoutineControl& control) {
  if (!control.handle) return;
  Status& status = control.handle.promise().status;
  if (status.flags & Status::kStopRequested) return;
  status.flags |= Status::kStopRequested;
  // A routine that stops itself (or its host) is torn down once it has suspended again.
  if ((status.flags & Status::kRunning) || &control.handle.promise() == passing_) return;
  Finish(control.handle.promise());
}

bool RoutineScheduler::Ready(const Promise& promise) const {
  switch (promise.status.wait) {
    case WaitKind::Time: return time_ >= promise.awaiter->seconds;
    case WaitKind::Realtime: return realtime_ >= promise.awaiter->seconds;
    case WaitKind::Predicate: return !promise.awaiter->KeepWaiting();
    default: return true;
  }
}

// Moves the entries in [from, end) down to start at `to`, skipping empty slots, and drops the rest.
void RoutineScheduler::Shift(std::vector<Handle>& list, size_t from, size_t to) {
  for (size_t i = from, n = list.size(); i < n; ++i)
    if (Handle handle = list[i]) {
      handle.promise().slot = static_cast<uint32_t>(to);
      list[to++] = handle;
    }
  list.resize(to);
}

void RoutineScheduler::RunFrameWaits() {
  // One pass over the list, compacting in place: a routine resumed here that waits on the list
  // again keeps its slot; routines filed during the pass are appended behind the entries the
  // pass walks and so wait for the next frame, as do one-frame waits filed earlier in this frame
  // (at or after settled_). The list may grow (and move) during a resume, so it is indexed afresh
  // each time. The one-frame wait is the common case and is kept short.
  size_t keep = 0;
  const size_t n = frameWaiters_.size();
  const size_t settled = settled_;
  for (size_t i = 0; i < n; ++i) {
    Handle handle = frameWaiters_[i];
    if (!handle) continue;
    Promise& promise = handle.promise();
    if (promise.status.wait == WaitKind::Frame) [[likely]] {
      if (i < settled) {
        // Its status already says it waits a frame; passing_ marks it running (see Stop) until
        // the next resume or anything else that may run routine code.
        passing_ = &promise;
        handle.resume();
        if (WordOf(promise.status) != kWaitingFrameWord && !StaysAfterResume(promise)) [[unlikely]]
          continue;
      }
    } else if (!PollAndStay(i)) {
      continue;
    }
    KeepAt(keep++, handle);
  }
  passing_ = nullptr;
  Shift(frameWaiters_, n, keep);
  settled_ = 0;  // what is on the list now has waited through no frame since
}

size_t RoutineScheduler::RunWakeups() {
  // The same in-place pass as the frame's, over the entries filed so far, touching only waits on
  // off-thread work. The entries before settled_ stay before it, so one-frame waits keep their turn.
  size_t keep = 0, resumed = 0, settledKept = 0;
  const size_t n = frameWaiters_.size();
  const size_t settled = settled_;
  for (size_t i = 0; i < n; ++i) {
    Handle handle = frameWaiters_[i];
    if (!handle) continue;
    const Promise& promise = handle.promise();
    if (promise.status.wait == WaitKind::Predicate && promise.awaiter->offThread && !PollAndStay(i, &resumed))
      continue;
    KeepAt(keep++, handle);
    if (i < settled) settledKept = keep;
  }
  Shift(frameWaiters_, n, keep);
  settled_ = settledKept;
  return resumed;
}

// The longer waits in the frame list: polled, and resumed when they are over. Whether the
// routine still waits in its slot afterwards.
bool RoutineScheduler::PollAndStay(size_t i, size_t* resumed) {
  passing_ = nullptr;
  Handle handle = frameWaiters_[i];
  Promise& promise = handle.promise();
  bool ready;
  try {
    ready = Ready(promise);
  } catch (...) {
    ReportError("routine wait failed", std::current_exception());
    Stop(*promise.control);
    return false;
  }
  if (!frameWaiters_[i]) return false;  // its predicate stopped it
  if (!ready) return true;
  if (resumed) ++*resumed;
  promise.status = kResuming;
  handle.resume();
  return StaysAfterResume(promise);
}

bool RoutineScheduler::StaysAfterResume(Promise& promise) {
  passing_ = nullptr;
  promise.status.flags &= ~Status::kRunning;
  if (Polled(promise.status.wait) && !(promise.status.flags & Status::kStopRequested) && !FrameOf(promise).done()) {
    Arm(promise);
    return true;
  }
  promise.slot = Promise::kUnlisted;
  Settle(promise);
  return false;
}

void RoutineScheduler::RunEndOfFrame() {
  // Routines that wait for the end of the frame again are appended and run at the next one.
  const size_t n = endOfFrameWaiters_.size();
  if (n == 0) return;
  for (size_t i = 0; i < n; ++i) {
    Handle handle = std::exchange(endOfFrameWaiters_[i], {});
    if (!handle) continue;
    handle.promise().slot = Promise::kUnlisted;
    Resume(handle.promise());
  }
  Shift(endOfFrameWaiters_, n, 0);
}

}  // namespace engine
