#include "client/update/RunningTask.h"

#include "client/update/DownloadBehaviour.h"
#include "client/update/DownloadQueue.h"

engine::Routine RunningTask::Run(std::shared_ptr<DownloadQueue> queue) {
  for (;;) {
    current_ = queue->Dequeue();
    if (!current_) {
      behaviour_.RemoveRunner(this);
      co_return;
    }
    auto task = current_->ReqWWW(behaviour_);
    co_await std::move(task);
    if (!current_->done) behaviour_.Forget(*current_);
  }
}
