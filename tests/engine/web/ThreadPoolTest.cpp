/*
 * Checks the process-wide thread pool: its limits, how many items run at once, and what happens to
 * items that throw or are empty. Work is queued from the test thread, reports back through
 * atomics, and is awaited with Eventually. The limits are static and shared between tests, so each
 * test that depends on one sets it first.
 */
#include "engine/web/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using engine::ThreadPool;

namespace {

// Waits (with a generous real-time bound) until `pred` holds; these are thread handoffs, not pauses.
template <class Pred>
bool Eventually(Pred pred) {
  // About 5 s at the least, with one last look after the final sleep.
  for (int i = 0; i < 5000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

}  // namespace

TEST(ThreadPool, LimitsAreSetAndRead) {
  EXPECT_TRUE(ThreadPool::SetMaxThreads(16, 16));
  int w = 0, c = 0;
  ThreadPool::GetMaxThreads(w, c);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(c, 16);
  // A refused pair changes neither limit, so 16 is still read back below.
  EXPECT_FALSE(ThreadPool::SetMaxThreads(0, 4));
  EXPECT_FALSE(ThreadPool::SetMaxThreads(4, -1));
  ThreadPool::GetMaxThreads(w, c);
  EXPECT_EQ(w, 16);
}

TEST(ThreadPool, RunsEveryItemWithinTheWorkerLimit) {
  ASSERT_TRUE(ThreadPool::SetMaxThreads(3, 16));
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> running{0}, maxRunning{0}, done{0};
  for (int i = 0; i < 20; ++i) {
    // Each item blocks until released, so the first three hold every worker and a fourth running
    // at once would show in maxRunning.
    ASSERT_TRUE(ThreadPool::QueueUserWorkItem([&] {
      int now = ++running;
      int seen = maxRunning.load();
      // Raises the maximum without a lock. A failed exchange reloads seen, and the loop ends once
      // another thread has stored a value as high.
      while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {}
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return release; });
      --running;
      ++done;
    }));
  }
  ASSERT_TRUE(Eventually([&] { return running.load() == 3; }));
  int live = 0, liveCompletion = 0;
  ThreadPool::GetLiveThreads(live, liveCompletion);
  EXPECT_LE(live, 3);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(Eventually([&] { return done.load() == 20; }));
  EXPECT_EQ(maxRunning.load(), 3);
  // Puts the wider limit back for later tests.
  ThreadPool::SetMaxThreads(16, 16);
}

TEST(ThreadPool, AnItemThatThrowsDoesNotStopThePool) {
  std::atomic<bool> ran{false};
  ASSERT_TRUE(ThreadPool::QueueUserWorkItem([] { throw std::runtime_error("boom"); }));
  // The completion queue must keep going after a worker item has thrown, and so must the worker
  // queue below.
  ASSERT_TRUE(ThreadPool::QueueCompletionWorkItem([&] { ran = true; }));
  ASSERT_TRUE(Eventually([&] { return ran.load(); }));
  std::atomic<bool> after{false};
  ASSERT_TRUE(ThreadPool::QueueUserWorkItem([&] { after = true; }));
  EXPECT_TRUE(Eventually([&] { return after.load(); }));
}

TEST(ThreadPool, RefusesAnEmptyItem) { EXPECT_FALSE(ThreadPool::QueueUserWorkItem({})); }
