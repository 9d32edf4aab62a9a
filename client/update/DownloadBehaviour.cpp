#include "client/update/DownloadBehaviour.h"

#include <algorithm>

#include "client/update/lzma.h"
#include "engine/web/Reachability.h"

int DownloadBehaviour::LimitFor(int reachability) {
  switch (static_cast<engine::NetworkReachability>(reachability)) {
    case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return 3;
    case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return 2;
    default: return 0;
  }
}

void DownloadBehaviour::Awake() {
  parallelLimit_ = LimitFor(static_cast<int>(engine::Reachability::Current()));
  transferPlaces_->limit = parallelLimit_;
}

int DownloadBehaviour::RunnerLimit() const {
  return parallelLimit_ == 0 ? 0 : parallelLimit_ + lzma::LockObj.Limit();
}

void DownloadBehaviour::AddTask(DownLoadTask::Info info, DownLoadTask::Callback callback, bool isRequired,
                                DownLoadTask::Callback abandoned) {
  const uint32_t priority = info.item.priority;
  auto& queue = queues_[priority];
  if (!queue) {
    queue = std::make_shared<DownloadQueue>(priority);
    auto at = std::find_if(queueOrder_.begin(), queueOrder_.end(),
                           [priority](const auto& q) { return q->priority > priority; });
    queueOrder_.insert(at, queue);
  } else if (std::find(queueOrder_.begin(), queueOrder_.end(), queue) == queueOrder_.end()) {
    // The queue was drained and left the order; put it back so that the new task is served.
    auto at = std::find_if(queueOrder_.begin(), queueOrder_.end(),
                           [priority](const auto& q) { return q->priority > priority; });
    queueOrder_.insert(at, queue);
  }
  queue->AddTask(std::move(callback), std::move(info), isRequired, std::move(abandoned));
  if (priority <= kRequiredMaxPriority) requiredTotal_ += 1;
  taskTotal_ += 1;
  SetEnabled(true);
}

int DownloadBehaviour::GetRequiredTasksCount(uint32_t maxPriority) const {
  int count = 0;
  for (const auto& [priority, queue] : queues_)
    if (priority <= maxPriority) count += queue->TotalCount();
  return count;
}

int DownloadBehaviour::GetTotalTasksCount() const {
  int count = 0;
  for (const auto& [priority, queue] : queues_) count += queue->TotalCount();
  return count;
}

uint32_t DownloadBehaviour::GetDownloadSize(uint32_t maxPriority) const {
  uint32_t size = 0;
  for (const auto& [priority, queue] : queues_)
    if (priority <= maxPriority) size += queue->GetDownloadSize();
  return size;
}

float DownloadBehaviour::WholeProcess() const {
  if (taskTotal_ == 0) return 1;
  int outstanding = 0;
  for (const auto& queue : queueOrder_) outstanding += queue->TotalCount();
  return 1.0f - static_cast<float>(outstanding) / static_cast<float>(taskTotal_);
}

float DownloadBehaviour::RequiredProcess() const {
  if (requiredTotal_ == 0) return 1;
  int outstanding = 0;
  for (const auto& queue : queueOrder_)
    if (queue->priority <= kRequiredMaxPriority) outstanding += queue->TotalCount();
  return 1.0f - static_cast<float>(outstanding) / static_cast<float>(requiredTotal_);
}

void DownloadBehaviour::Clear() {
  // A restart of the update must not leave old tasks writing the files new ones are about to
  // use: the runners' routines end here (work they left on pool threads finishes in the old
  // run's staging folder, which nothing reads any more).
  StopAllCoroutines();
  runners_.clear();
  queueOrder_.clear();
  queues_.clear();
  taskTotal_ = 0;
  requiredTotal_ = 0;
}

void DownloadBehaviour::LookForNetwork() {
  // Made without a network, the component would never start a runner; look again.
  if (parallelLimit_ == 0 && engine::Reachability::IsReachable()) {
    parallelLimit_ = LimitFor(static_cast<int>(engine::Reachability::Current()));
    transferPlaces_->limit = parallelLimit_;
  }
}

void DownloadBehaviour::StartQueued() {
  if (!isActiveAndEnabled() || queueOrder_.empty()) return;
  LookForNetwork();
  StartRunners();
}

void DownloadBehaviour::Update() {
  // Nothing was queued since the last clear (tasks that gave up have left taskTotal_).
  if (queues_.empty()) return;
  LookForNetwork();
  if (!queueOrder_.empty() || !runners_.empty()) {
    StartRunners();
  } else {
    Clear();
    SetEnabled(false);
  }
}

void DownloadBehaviour::StartRunners() {
  // Every free place is filled at once: the parallel limit bounds the transfers (through the
  // transfer places), and nothing waits for a frame.
  while (RunnerCount() < RunnerLimit()) {
    if (queueOrder_.empty()) return;
    const auto candidate = queueOrder_.front();
    if (candidate->priority > kRequiredMaxPriority && !runners_.empty()) {
      const auto& first = runners_.front()->currentTask();
      if (first && first->Priority() <= kRequiredMaxPriority) return;
    }
    if (candidate->Count() == 0) {
      queueOrder_.erase(queueOrder_.begin());
      continue;
    }
    auto runner = std::make_shared<RunningTask>(*this);
    runners_.push_back(runner);
    // The routine keeps its runner alive: Clear() may drop the list while runners still work.
    StartCoroutine([](std::shared_ptr<RunningTask> self, std::shared_ptr<DownloadQueue> queue) -> engine::Routine {
      co_await self->Run(std::move(queue));
    }(runner, candidate));
  }
}

void DownloadBehaviour::Forget(const DownLoadTask& task) {
  const auto queue = queues_.find(task.Priority());
  if (queue == queues_.end()) return;
  queue->second->Forget();
  taskTotal_ -= 1;
  if (task.Priority() <= kRequiredMaxPriority) requiredTotal_ -= 1;
}

void DownloadBehaviour::RemoveRunner(const RunningTask* runner) {
  auto at = std::find_if(runners_.begin(), runners_.end(), [runner](const auto& r) { return r.get() == runner; });
  if (at != runners_.end()) runners_.erase(at);
  // The place is taken up again now, not at the next frame (unless a prompt holds the queue).
  if (isActiveAndEnabled() && taskTotal_ > 0 && !queueOrder_.empty()) StartRunners();
}
