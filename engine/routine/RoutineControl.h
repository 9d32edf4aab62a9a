#pragma once
// The small block behind a Coroutine handle: it outlives the routine's frame so that a handle kept
// by the user can still say the routine has ended. The frame-list pass never touches it; it is
// read when a routine starts, ends, is stopped or is awaited.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/routine/Routine.h"

namespace engine {

struct RoutineControl {
  uint32_t refs = 0;       // Coroutine handles plus one for the live routine; main thread only
  uint32_t hostIndex = 0;  // position in the host's list, for removal in constant time
  Routine::Handle handle;  // empty once the routine has ended and its frame is gone
  RoutineScheduler* scheduler = nullptr;
  RoutineHost* host = nullptr;
  RoutineControl* awaiting = nullptr;    // the routine this one waits for (a Nested wait)
  RoutineControl* waiters = nullptr;     // routines waiting for this one to end, linked by nextWaiter
  RoutineControl* nextWaiter = nullptr;  // the next routine waiting for the same one as this
  std::exception_ptr error;              // what escaped the routine, reported when it ends

  // From a pool of their own (per thread): allocated between coroutine frames, the blocks would
  // spread the frames of routines started together over twice the memory.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size) noexcept;

  void AddRef() noexcept { ++refs; }
  void Release() noexcept {
    if (--refs == 0) delete this;
  }
  bool Running() const { return handle && !(handle.promise().status.flags & Routine::Status::kStopRequested); }
};

}  // namespace engine
