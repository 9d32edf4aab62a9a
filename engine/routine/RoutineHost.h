#pragma once
// What a routine runs on: a component that may run routines, and stops them all when it goes.
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class RoutineHost {
 public:
  RoutineHost() = default;
  RoutineHost(const RoutineHost&) = delete;
  RoutineHost& operator=(const RoutineHost&) = delete;
  virtual ~RoutineHost();

  // Whether routines may start and run now (the host's object is alive and active).
  virtual bool RoutinesMayRun() const = 0;
  virtual RoutineScheduler* Scheduler() const = 0;

  // Runs the routine at once up to its first wait. Returns an empty Coroutine when the host
  // cannot run routines now.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& routine);
  void StopAllCoroutines();
  size_t RunningCoroutineCount() const { return routines_.size(); }

 private:
  friend class RoutineScheduler;
  std::vector<RoutineControl*> routines_;
};

}  // namespace engine
