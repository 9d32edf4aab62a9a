#pragma once
// Bytes done of bytes total for one long piece of work (downloads, unpacking), with the rate over
// a sliding window of the last few seconds and the time left at that rate.
//
// Workers on any thread count into it (Add, AddResumed, Discard); the main thread calls Sample()
// once a frame, which reads three counters and recomputes the figures only when one of them
// moved or the window must slide on (a stalled transfer's rate falls to zero over the window).
//
// Bytes that were already there before the work started (the part of a resumed download found
// on disk) count as done but not in the rate, so a resume shows its true speed and time left.
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>

class ByteMeter {
 public:
  struct Figures {
    uint64_t done = 0;
    uint64_t total = 0;  // never below done: a low estimate grows with the work
    double rate = 0;     // bytes per second over the window; 0 when nothing moved in it
    std::optional<double> secondsLeft;  // none while the rate is 0 and work remains

    bool operator==(const Figures&) const = default;
  };

  static constexpr double kWindowSeconds = 4.0;
  static constexpr double kSampleSeconds = 0.25;
  // No rate from less than this span: the first fraction of a second says little about the speed
  // and would show a wild time left.
  static constexpr double kMinSpanSeconds = 1.0;

  // --- any thread ---
  // Bytes moved now: they count as done and in the rate.
  void Add(uint64_t bytes) {
    moved_.fetch_add(bytes, std::memory_order_relaxed);
    done_.fetch_add(bytes, std::memory_order_relaxed);
  }
  // Bytes found already there (a resumed download's existing part): done, not in the rate.
  void AddResumed(uint64_t bytes) { done_.fetch_add(bytes, std::memory_order_relaxed); }
  // Bytes counted earlier that were thrown away (a failed transfer, a refused file): no longer
  // done. The rate keeps them: they did move.
  void Discard(uint64_t bytes);
  void AddTotal(uint64_t bytes) { total_.fetch_add(bytes, std::memory_order_relaxed); }
  // The work is over: what was done becomes the total (the plan's estimate was a little off).
  void Settle() { total_.store(done_.load(std::memory_order_relaxed), std::memory_order_relaxed); }

  // --- main thread ---
  // Takes the counters at `now` (seconds, any steady clock); true when the figures changed.
  bool Sample(double now);
  const Figures& figures() const { return figures_; }
  // Forgets everything (a new run of the work).
  void Reset();

  // The time left for `remaining` bytes at `rate`: 0 when nothing remains, none when the rate
  // is 0 (a stalled transfer has no end in sight).
  static std::optional<double> SecondsLeft(uint64_t remaining, double rate);

 private:
  struct Point {
    double time;
    uint64_t moved;
  };
  void Slide(double now, uint64_t moved);

  std::atomic<uint64_t> moved_{0};
  std::atomic<uint64_t> done_{0};
  std::atomic<uint64_t> total_{0};
  std::deque<Point> window_;
  Figures figures_;
};
