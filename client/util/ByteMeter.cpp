/*
 * Turns counters that workers add to into figures for display. The counters are relaxed atomics,
 * while window_ and figures_ have no lock and belong to the thread that calls Sample and Reset.
 */
#include "client/util/ByteMeter.h"

// Retries until no other thread changed done_ in between; a failed exchange reloads done. The
// result stops at 0 instead of wrapping: discarding 150 of 100 leaves 0.
void ByteMeter::Discard(uint64_t bytes) {
  uint64_t done = done_.load(std::memory_order_relaxed);
  while (!done_.compare_exchange_weak(done, done > bytes ? done - bytes : 0, std::memory_order_relaxed)) {
  }
}

std::optional<double> ByteMeter::SecondsLeft(uint64_t remaining, double rate) {
  if (remaining == 0) return 0.0;
  if (!(rate > 0)) return std::nullopt;
  return static_cast<double>(remaining) / rate;
}

void ByteMeter::Slide(double now, uint64_t moved) {
  window_.push_back({now, moved});
  while (window_.size() > 1 && window_.front().time < now - kWindowSeconds) window_.pop_front();
}

bool ByteMeter::Sample(double now) {
  const uint64_t moved = moved_.load(std::memory_order_relaxed);
  const uint64_t done = done_.load(std::memory_order_relaxed);
  const uint64_t total = total_.load(std::memory_order_relaxed);
  // Starts from the previous figures, so the last rate stands between window points.
  Figures next = figures_;
  next.done = done;
  next.total = total > done ? total : done;

  // A point every sample period while bytes move or the rate still has to fall to zero; a
  // transfer that stays stalled at rate zero costs nothing more.
  const bool due = window_.empty() || now - window_.back().time >= kSampleSeconds;
  const bool moving = window_.empty() || moved != window_.back().moved || figures_.rate != 0;
  if (due && moving) {
    Slide(now, moved);
    const Point& first = window_.front();
    const Point& last = window_.back();
    const double span = last.time - first.time;
    // Moving from 3000000 to 5000000 bytes over 2 s gives 1000000 bytes per second.
    next.rate = span >= kMinSpanSeconds ? static_cast<double>(last.moved - first.moved) / span : 0;
  }
  next.secondsLeft = SecondsLeft(next.total - next.done, next.rate);
  if (next == figures_) return false;
  figures_ = next;
  return true;
}

// The window must go along with moved_: an old point with a higher count would make the unsigned
// difference in Sample wrap.
void ByteMeter::Reset() {
  moved_.store(0, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  total_.store(0, std::memory_order_relaxed);
  window_.clear();
  figures_ = Figures{};
}
