/*
 * Runs queued work on two independent groups of threads held in one process-wide Pool. Queue puts
 * an item in a group's deque and either starts a thread or wakes one; each thread loops in Run,
 * taking items until the group closes or shrinks. One mutex per group guards the queue and the
 * counters, and items run outside it. Every item accepted is matched by one WorkInFlight::End,
 * whether it runs or is dropped.
 */
#include "engine/web/ThreadPool.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/WorkInFlight.h"
#include "engine/log/EngineLog.h"

namespace engine {
namespace {

// One group of lazily started threads with a shared queue.
class Group {
 public:
  explicit Group(int maxThreads) : max_(maxThreads) {}
  // The threads use this object's members and a joinable std::thread must not be destroyed, so
  // they are dealt with first.
  ~Group() { Close(); }

  bool Queue(ThreadPool::WorkItem item) {
    if (!item) return false;
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    WorkInFlight::Begin();  // ended once the item has run, or been dropped at shutdown
    queue_.push_back(std::move(item));
    // With no idle thread, 3 live and a limit of 16, a fourth is started. At the limit the notify
    // may reach nobody, but a busy thread checks the queue before it sleeps again, so the item is
    // not lost.
    if (idle_ == 0 && live_ < max_) {
      ++live_;
      threads_.emplace_back([this] { Run(); });
    } else {
      wake_.notify_one();
    }
    return true;
  }

  void SetMax(int max) {
    std::lock_guard lock(mutex_);
    max_ = max;
    wake_.notify_all();  // idle threads above the new limit end
  }
  int Max() {
    std::lock_guard lock(mutex_);
    return max_;
  }
  int Live() {
    std::lock_guard lock(mutex_);
    return live_;
  }

  // Can be called again: the second call finds an empty queue and no threads.
  void Close() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      for (size_t i = 0; i < queue_.size(); ++i) WorkInFlight::End();
      queue_.clear();
      threads.swap(threads_);
      wake_.notify_all();
    }
    // Joining happens without the mutex, because each thread must take it once more to leave Run.
    for (auto& t : threads)
      if (t.joinable()) {
        if (t.get_id() == std::this_thread::get_id()) t.detach();  // an item that shuts the pool down
        else t.join();
      }
    std::lock_guard lock(mutex_);
    threads_.clear();
  }

 private:
  // The lock is held for the whole loop except while waiting and while an item runs.
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return closed_ || !queue_.empty() || live_ > max_; });
      --idle_;
      // A surplus thread still takes queued work before it ends. With 5 live and a limit of 3, two
      // idle threads leave; each lowers live_ under the lock, so the others see 3 and sleep on.
      if (closed_ || (queue_.empty() && live_ > max_)) break;
      ThreadPool::WorkItem item = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      RunItem(item);
      // Destructors of captured objects may themselves queue work, which would deadlock if the
      // mutex were held.
      item = nullptr;  // release what it captured outside the lock
      WorkInFlight::End();
      lock.lock();
    }
    --live_;
    // A thread retired by a lower limit leaves its std::thread to be joined at Close().
  }

  // An exception leaving a thread's function would terminate the process, so none may pass this
  // point.
  static void RunItem(ThreadPool::WorkItem& item) {
    try {
      item();
    } catch (const std::exception& e) {
      EngineLog::Exception(std::string("ThreadPool work item: ") + e.what());
    } catch (...) {
      EngineLog::Exception("ThreadPool work item: unknown exception");
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ThreadPool::WorkItem> queue_;
  std::vector<std::thread> threads_;
  int max_;
  int live_ = 0;
  int idle_ = 0;
  bool closed_ = false;
};

// Separate groups keep long-running worker items from using up the threads that completions need.
struct Pool {
  Group workers{ThreadPool::kDefaultMaxWorkerThreads};
  Group completions{ThreadPool::kDefaultMaxCompletionThreads};
};

Pool& ThePool() {
  static Pool pool;  // destroyed at exit, which joins the threads
  return pool;
}

}  // namespace

bool ThreadPool::SetMaxThreads(int workerThreads, int completionThreads) {
  // Both limits are checked before either is applied, so a refused call leaves both groups as they
  // were.
  if (workerThreads < 1 || completionThreads < 1) return false;
  ThePool().workers.SetMax(workerThreads);
  ThePool().completions.SetMax(completionThreads);
  return true;
}

void ThreadPool::GetMaxThreads(int& workerThreads, int& completionThreads) {
  workerThreads = ThePool().workers.Max();
  completionThreads = ThePool().completions.Max();
}

bool ThreadPool::QueueUserWorkItem(WorkItem item) { return ThePool().workers.Queue(std::move(item)); }

bool ThreadPool::QueueCompletionWorkItem(WorkItem item) {
  return ThePool().completions.Queue(std::move(item));
}

void ThreadPool::GetLiveThreads(int& workerThreads, int& completionThreads) {
  workerThreads = ThePool().workers.Live();
  completionThreads = ThePool().completions.Live();
}

// Workers are closed first, so a worker item that is still running can queue a completion until
// the second Close.
void ThreadPool::Shutdown() {
  ThePool().workers.Close();
  ThePool().completions.Close();
}

}  // namespace engine
