/*
 * Keeps waiting tasks in arrival order under two counts: the deque shrinks as tasks are taken out,
 * while the total stays until Forget lowers it.
 */
#include "client/update/DownloadQueue.h"

std::vector<std::string> DownloadQueue::TasksName() const {
  std::vector<std::string> names;
  for (const auto& task : tasks_) {
    const std::string& bundle = task->BundleName();
    const auto slash = bundle.find_last_of('/');
    // "a/b/core" gives "core"; a name without a slash is kept whole.
    names.push_back(slash == std::string::npos ? bundle : bundle.substr(slash + 1));
  }
  return names;
}

void DownloadQueue::AddTask(DownLoadTask::Callback callback, DownLoadTask::Info info, bool isRequired,
                            DownLoadTask::Callback abandoned) {
  tasks_.push_back(std::make_shared<DownLoadTask>(std::move(callback), std::move(info), isRequired));
  tasks_.back()->abandoned = std::move(abandoned);
  // Dequeue leaves this alone: after three adds and one Dequeue, Count() is 2 and TotalCount() is
  // 3.
  total_ += 1;
}

std::shared_ptr<DownLoadTask> DownloadQueue::Dequeue() {
  if (tasks_.empty()) return nullptr;
  auto task = std::move(tasks_.front());
  tasks_.pop_front();
  return task;
}

uint32_t DownloadQueue::GetDownloadSize() const {
  uint32_t size = 0;
  for (const auto& task : tasks_) size += task->Size();
  return size;
}
