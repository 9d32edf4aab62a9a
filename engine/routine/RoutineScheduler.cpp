#include "engine/routine/RoutineScheduler.h"

#include "engine/log/EngineLog.h"
#include "engine/routine/RoutineHost.h"

namespace engine {

RoutineScheduler::RoutineScheduler()
    : errorSink_([](const std::string& text) { EngineLog::Exception(text); }) {}

RoutineScheduler::~RoutineScheduler() {
  auto waiting = frameWaiters_;
  waiting.insert(waiting.end(), endOfFrameWaiters_.begin(), endOfFrameWaiters_.end());
  for (auto& state : waiting) Stop(*state);
}

void RoutineScheduler::SetClock(unsigned long long frame, double time, double realtime) {
  frame_ = frame;
  time_ = time;
  realtime_ = realtime;
}

std::shared_ptr<RoutineState> RoutineScheduler::Start(RoutineHost& host, Routine routine) {
  if (!routine) return nullptr;
  auto state = std::make_shared<RoutineState>();
  state->handle = routine.Release();
  state->handle.promise().state = state.get();
  state->scheduler = this;
  state->host = &host;
  state->hostIndex = host.routines_.size();
  host.routines_.push_back(state);
  Resume(*state);
  return state;
}

void RoutineScheduler::Resume(RoutineState& state) {
  state.running = true;
  state.handle.resume();
  state.running = false;
  if (state.handle.done() || state.stopped) Finish(state);
}

void RoutineScheduler::Finish(RoutineState& state) {
  std::shared_ptr<RoutineState> keep = state.shared_from_this();
  if (state.host) {
    auto& list = state.host->routines_;
    size_t i = state.hostIndex;
    if (i < list.size() && list[i].get() == &state) {
      if (i + 1 != list.size()) {
        list[i] = std::move(list.back());
        list[i]->hostIndex = i;
      }
      list.pop_back();
    }
  }
  if (state.handle) {
    if (auto error = state.handle.promise().error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        errorSink_(std::string("routine failed: ") + e.what());
      } catch (...) {
        errorSink_("routine failed");
      }
    }
    state.handle.destroy();
    state.handle = {};
  }
  if (!state.stopped) state.finished = true;
  state.host = nullptr;
  state.keepWaiting = nullptr;
  if (state.child) {
    state.child->parent = nullptr;
    state.child.reset();
  }
  RoutineState* parent = std::exchange(state.parent, nullptr);
  // The waiting routine goes on once this one has ended, unless its own host is going away.
  if (parent && !parent->stopped && !parent->finished && parent->wait == WaitKind::Nested && parent->host &&
      parent->host->RoutinesMayRun()) {
    parent->wait = WaitKind::None;
    parent->child.reset();
    Resume(*parent);
  }
}

void RoutineScheduler::Stop(RoutineState& state) {
  if (state.finished || state.stopped) return;
  state.stopped = true;
  // A routine that stops itself (or its host) is torn down once it has suspended again.
  if (state.running) return;
  Finish(state);
}

void RoutineScheduler::FileShared(RoutineState& state) {
  auto shared = state.shared_from_this();
  if (state.wait == WaitKind::EndOfFrame)
    endOfFrameWaiters_.push_back(std::move(shared));
  else
    (inPass_ ? incoming_ : frameWaiters_).push_back(std::move(shared));
}

bool RoutineScheduler::Ready(const RoutineState& state) const {
  switch (state.wait) {
    case WaitKind::Frame: return frame_ > state.waitFrame;
    case WaitKind::Time: return time_ >= state.readyTime;
    case WaitKind::Realtime: return realtime_ >= state.readyTime;
    case WaitKind::Predicate: return !state.keepWaiting();
    default: return true;
  }
}

void RoutineScheduler::RunFrameWaits() {
  // One pass over the list, compacting in place: a routine resumed here that waits on the list
  // again keeps its slot (no reference counting, no second list); routines filed by others
  // during the pass go to incoming_ and wait for the next frame.
  inPass_ = true;
  size_t keep = 0;
  for (size_t i = 0, n = frameWaiters_.size(); i < n; ++i) {
    RoutineState& state = *frameWaiters_[i];
    bool stays = false;
    if (!state.stopped && !state.finished) {
      bool ready = false;
      if (state.wait == WaitKind::Frame) {
        ready = frame_ > state.waitFrame;
      } else {
        try {
          ready = Ready(state);
        } catch (const std::exception& e) {
          errorSink_(std::string("routine wait failed: ") + e.what());
          Stop(state);
        }
      }
      if (!ready) {
        stays = !state.stopped && !state.finished;
      } else {
        state.wait = WaitKind::None;
        state.waitFrame = frame_;
        state.refiled = false;
        state.resumingInPlace = true;
        state.running = true;
        state.handle.resume();
        state.running = false;
        state.resumingInPlace = false;
        if (state.handle.done() || state.stopped) Finish(state);
        stays = state.refiled && !state.stopped && !state.finished;
      }
    }
    if (stays) {
      if (keep != i) frameWaiters_[keep] = std::move(frameWaiters_[i]);
      ++keep;
    }
  }
  frameWaiters_.resize(keep);
  inPass_ = false;
  for (auto& state : incoming_) frameWaiters_.push_back(std::move(state));
  incoming_.clear();
}

void RoutineScheduler::RunEndOfFrame() {
  auto pending = std::move(endOfFrameWaiters_);
  endOfFrameWaiters_ = {};
  for (auto& state : pending) {
    if (state->stopped || state->finished) continue;
    state->wait = WaitKind::None;
    Resume(*state);
  }
}

}  // namespace engine
