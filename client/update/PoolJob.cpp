#include "client/update/PoolJob.h"

#include <thread>

#include "client/update/UpdateEnvironment.h"

void PoolJob::Run(State& state) {
  int queued = kQueued;
  if (!state.stage.compare_exchange_strong(queued, kRunning, std::memory_order_acq_rel)) return;  // given up
  state.work();
  state.work = nullptr;
  state.stage.store(kDone, std::memory_order_release);
}

PoolJob::PoolJob(std::function<void()> work) : state_(std::make_shared<State>()) {
  state_->work = std::move(work);
  auto state = state_;
  if (!UpdateEnvironment::Current().RunOffThread([state] { Run(*state); })) Run(*state_);
}

// A routine stopped while its job waits (the update restarting, the client quitting) gives the
// job up; one whose job is running waits for it, so the job never writes into freed locals.
PoolJob::~PoolJob() {
  int queued = kQueued;
  if (state_->stage.compare_exchange_strong(queued, kCancelled, std::memory_order_acq_rel)) return;
  while (state_->stage.load(std::memory_order_acquire) == kRunning) std::this_thread::yield();
}
