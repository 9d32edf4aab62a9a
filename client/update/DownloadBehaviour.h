#pragma once
// Runs the queued bundle tasks: one queue per priority, served in ascending priority by a few
// parallel runners; required bundles (priority 0 to 9) go before any background bundle starts.
// Disabling the component holds back new runners (while a prompt asks the player).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "client/update/DownLoadTask.h"
#include "client/update/DownloadQueue.h"
#include "client/update/RunningTask.h"
#include "client/update/TransferPlace.h"
#include "engine/core/Behaviour.h"

class DownloadBehaviour : public engine::Behaviour {
 public:
  static constexpr uint32_t kRequiredMaxPriority = 9;

  std::string_view TypeName() const override { return "DownloadBehaviour"; }

  // `abandoned` hears of a task that gave up after its last attempt (it then leaves the counts).
  void AddTask(DownLoadTask::Info info, DownLoadTask::Callback callback, bool isRequired,
               DownLoadTask::Callback abandoned = {});
  int GetRequiredTasksCount(uint32_t maxPriority) const;
  int GetTotalTasksCount() const;
  uint32_t GetDownloadSize(uint32_t maxPriority) const;
  float WholeProcess() const;
  float RequiredProcess() const;
  // Empties the queues and stops the running tasks.
  void Clear();
  // Starts runners on what is queued now rather than at the next frame's update; nothing while
  // the component is disabled (a prompt holds the queue).
  void StartQueued();

  // Parallel runners allowed: 3 on a local-area network, 2 on carrier data, 0 without a network
  // when the component was made (then read again once a network is reachable).
  int parallelLimit() const { return parallelLimit_; }
  static int LimitFor(int reachability);
  int RunnerCount() const { return static_cast<int>(runners_.size()); }
  // Runners at work at most: one per transfer place, and as many more as files may decode at
  // once, which unpack from the package, patch and check while the transfers go on.
  int RunnerLimit() const;
  // A place for one fetch; the parallel limit bounds the places held at once.
  TransferPlace TransferPlaceFor() { return TransferPlace(transferPlaces_); }
  const std::vector<std::shared_ptr<RunningTask>>& runners() const { return runners_; }

  void Update() override;

 protected:
  void Awake() override;

 private:
  friend class RunningTask;
  void StartRunners();
  void LookForNetwork();
  void RemoveRunner(const RunningTask* runner);
  void Forget(const DownLoadTask& task);

  int parallelLimit_ = 0;
  std::shared_ptr<TransferPlace::Pool> transferPlaces_ = std::make_shared<TransferPlace::Pool>();
  std::vector<std::shared_ptr<DownloadQueue>> queueOrder_;
  std::map<uint32_t, std::shared_ptr<DownloadQueue>> queues_;
  std::vector<std::shared_ptr<RunningTask>> runners_;
  int taskTotal_ = 0;
  int requiredTotal_ = 0;
};
