#pragma once
// The tasks of one priority, first in first out.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "client/update/DownLoadTask.h"

class DownloadQueue {
 public:
  explicit DownloadQueue(uint32_t priority) : priority(priority) {}

  int Count() const { return static_cast<int>(tasks_.size()); }
  int TotalCount() const { return total_; }
  // Bundle names of the waiting tasks, each cut to its text after the last "/".
  std::vector<std::string> TasksName() const;
  void AddTask(DownLoadTask::Callback callback, DownLoadTask::Info info, bool isRequired,
               DownLoadTask::Callback abandoned = {});
  // A task that gave up leaves the total, so that nothing waits for it any more.
  void Forget() { total_ -= 1; }
  std::shared_ptr<DownLoadTask> Dequeue();
  uint32_t GetDownloadSize() const;

  const uint32_t priority;

 private:
  std::deque<std::shared_ptr<DownLoadTask>> tasks_;
  int total_ = 0;
};
