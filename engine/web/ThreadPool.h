#pragma once
// The process-wide pool for background work: blocking HTTP exchanges, host lookups, decoding.
//
//   engine::ThreadPool::SetMaxThreads(16, 16);
//   engine::ThreadPool::QueueUserWorkItem([] { ... });
//
// Two groups of threads share one design: worker threads run QueueUserWorkItem, completion
// threads run QueueCompletionWorkItem (callbacks that finish an operation, such as a connect).
// Threads are started lazily, one more whenever work arrives and no thread of the group is idle,
// up to the group's limit; surplus work waits in the group's queue. At process exit the queues
// are closed, work still queued is dropped and running work is joined.
#include <functional>

namespace engine {

class ThreadPool {
 public:
  using WorkItem = std::function<void()>;

  // Limits on the number of threads of each group; both must be at least 1. Lowering a limit
  // lets extra threads end once they are idle. Returns false (and changes nothing) otherwise.
  static bool SetMaxThreads(int workerThreads, int completionThreads);
  static void GetMaxThreads(int& workerThreads, int& completionThreads);

  // Queues the item; false when it is empty or the pool is shutting down. An exception thrown
  // by an item is caught and written to the engine log.
  static bool QueueUserWorkItem(WorkItem item);
  static bool QueueCompletionWorkItem(WorkItem item);

  // Threads currently alive in each group (for tests and diagnostics).
  static void GetLiveThreads(int& workerThreads, int& completionThreads);

  // Closes the queues and joins every thread; later queueing fails. Also run at process exit.
  static void Shutdown();

  static constexpr int kDefaultMaxWorkerThreads = 16;
  static constexpr int kDefaultMaxCompletionThreads = 16;
};

}  // namespace engine
