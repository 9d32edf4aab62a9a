#include "engine/routine/RoutineHost.h"

#include <string>

#include "engine/log/EngineLog.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

RoutineHost::~RoutineHost() {
  // Owners stop their routines before they are torn down; this only catches what is left.
  auto routines = routines_;
  for (auto& state : routines)
    if (state->scheduler) state->scheduler->Stop(*state);
}

Coroutine RoutineHost::StartCoroutine(Routine routine) {
  RoutineScheduler* scheduler = Scheduler();
  if (!scheduler || !RoutinesMayRun()) {
    EngineLog::Warning("Coroutine couldn't be started because the game object is inactive or destroyed");
    return {};
  }
  return Coroutine(scheduler->Start(*this, std::move(routine)));
}

void RoutineHost::StopCoroutine(const Coroutine& routine) {
  if (routine && routine.State()->host == this) routine.State()->scheduler->Stop(*routine.State());
}

void RoutineHost::StopAllCoroutines() {
  auto routines = routines_;  // stopping edits the list
  for (auto& state : routines)
    if (state->scheduler) state->scheduler->Stop(*state);
}

}  // namespace engine
