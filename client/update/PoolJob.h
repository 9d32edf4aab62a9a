#pragma once
// Runs a piece of blocking file work (a digest, a patch) on a pool thread; a routine waits for
// it and goes on as soon as it has ended, so the main thread keeps serving other bundles:
//
//   std::optional<std::string> digest;
//   PoolJob job([path, &digest] { digest = Md5::OfFile(path); });
//   co_await job;
//
// The work runs on the calling thread when the pool takes no more work (at shutdown). What the
// work writes must outlive the job: the waiting routine's locals do, as the job is one of them
// and is waited for.
#include <atomic>
#include <functional>
#include <memory>

class PoolJob {
 public:
  explicit PoolJob(std::function<void()> work);
  ~PoolJob();
  PoolJob(const PoolJob&) = delete;
  PoolJob& operator=(const PoolJob&) = delete;

  bool keepWaiting() const { return state_->stage.load(std::memory_order_acquire) != kDone; }
  static constexpr bool kEndsOffThread = true;

 private:
  enum Stage : int { kQueued, kRunning, kDone, kCancelled };
  struct State {
    std::function<void()> work;
    std::atomic<int> stage{kQueued};
  };
  static void Run(State& state);
  std::shared_ptr<State> state_;
};
