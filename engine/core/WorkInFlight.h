#pragma once
// Work off the main thread whose result the main thread waits for: transfers, pool tasks,
// decodes. A frame loop on virtual time holds the game clock while any of it is in flight, so
// that how many retries, pauses and time-outs fit into a stretch of game time does not depend on
// how fast the machine is. Work that has stopped moving (a peer that sends nothing) lets the
// clock go on, one frame per quiet period, so its time-outs still come.
//
//   WorkInFlight::Begin();      // when the work is handed over
//   WorkInFlight::Moved();      // on the worker: bytes arrived, a block was decoded
//   WorkInFlight::End();        // on the worker, once the result is where the main thread looks
//   WorkInFlight::AwaitClock();  // on the main thread, before a frame of virtual time
#include <chrono>
#include <cstdint>

namespace engine {

class WorkInFlight {
 public:
  static void Begin();
  static void End();
  static void Moved();

  // Pieces of work begun and not yet ended.
  static int Count();

  // Returns once nothing is in flight (true), or once the work in flight has neither moved nor
  // ended for `quiet` of real time (false). A frame of a stalled exchange then costs `quiet`.
  static constexpr std::chrono::milliseconds kDefaultQuiet{10};
  static bool AwaitClock(std::chrono::milliseconds quiet = kDefaultQuiet);

  // Pieces of work ended since the process started.
  static uint64_t Ends();
  // Waits until more than `seen` pieces of work have ended (true, and `seen` becomes the count)
  // or until `deadline` (false). A real-time frame loop sleeps here between frames, so work that
  // ends in between is taken up at once instead of at the next frame.
  static bool AwaitEndUntil(std::chrono::steady_clock::time_point deadline, uint64_t& seen);

  // Begins on construction and ends on destruction, for work that runs within one scope.
  class Scope {
   public:
    Scope() { Begin(); }
    ~Scope() { End(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
};

}  // namespace engine
