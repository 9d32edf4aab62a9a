#pragma once
// One parallel runner of the download behaviour: runs the tasks of its queue one after another.
#include <memory>

#include "engine/routine/Routine.h"

class DownloadBehaviour;
class DownloadQueue;
class DownLoadTask;

class RunningTask {
 public:
  explicit RunningTask(DownloadBehaviour& behaviour) : behaviour_(behaviour) {}

  // Takes tasks from the queue until it is empty, then leaves the behaviour's runner list.
  engine::Routine Run(std::shared_ptr<DownloadQueue> queue);
  // The task being run, or none.
  const std::shared_ptr<DownLoadTask>& currentTask() const { return current_; }

 private:
  DownloadBehaviour& behaviour_;
  std::shared_ptr<DownLoadTask> current_;
};
