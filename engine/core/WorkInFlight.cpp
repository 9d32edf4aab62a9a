/*
 * Counts work in flight behind one mutex and wakes waiting threads on each change. Begin, Moved
 * and End all pass through Change; the waits compare running totals with a number seen earlier, so
 * a change between two waits is not missed.
 */
#include "engine/core/WorkInFlight.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace engine {
namespace {

struct State {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  uint64_t moves = 0;  // grows with every begin, move and end
  uint64_t ends = 0;
};

// Never destroyed: pool and web threads may still end their work during exit.
State& TheState() {
  static State* state = new State;
  return *state;
}

void Change(int delta) {
  State& s = TheState();
  {
    std::lock_guard lock(s.mutex);
    s.count += delta;
    ++s.moves;
    if (delta < 0) ++s.ends;
  }
  s.changed.notify_all();
}

}  // namespace

void WorkInFlight::Begin() { Change(+1); }
void WorkInFlight::End() { Change(-1); }
void WorkInFlight::Moved() { Change(0); }

int WorkInFlight::Count() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  return s.count;
}

bool WorkInFlight::AwaitClock(std::chrono::milliseconds quiet) {
  State& s = TheState();
  std::unique_lock lock(s.mutex);
  while (s.count > 0) {
    // Each move or end restarts the quiet period: with 10 ms, work that moves every 5 ms keeps
    // this waiting, and 10 ms without a change returns false.
    const uint64_t seen = s.moves;
    if (!s.changed.wait_for(lock, quiet, [&] { return s.count == 0 || s.moves != seen; })) return false;
  }
  return true;
}

uint64_t WorkInFlight::Ends() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  return s.ends;
}

bool WorkInFlight::AwaitEndUntil(std::chrono::steady_clock::time_point deadline, uint64_t& seen) {
  State& s = TheState();
  std::unique_lock lock(s.mutex);
  // Returns at once if work ended since the caller's last look.
  if (!s.changed.wait_until(lock, deadline, [&] { return s.ends != seen; })) return false;
  seen = s.ends;
  return true;
}

}  // namespace engine
