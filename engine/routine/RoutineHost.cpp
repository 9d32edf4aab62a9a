#include "engine/routine/RoutineHost.h"

#include "engine/log/EngineLog.h"
#include "engine/routine/RoutineControl.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

RoutineHost::~RoutineHost() {
  // Owners stop their routines before they are torn down; this only catches what is left.
  StopAllCoroutines();
}

Coroutine RoutineHost::StartCoroutine(Routine routine) {
  RoutineScheduler* scheduler = Scheduler();
  if (!scheduler || !RoutinesMayRun()) {
    EngineLog::Warning("Coroutine couldn't be started because the game object is inactive or destroyed");
    return {};
  }
  return scheduler->Start(*this, std::move(routine));
}

void RoutineHost::StopCoroutine(const Coroutine& routine) {
  RoutineControl* control = routine.Control();
  if (control && control->host == this) control->scheduler->Stop(*control);
}

void RoutineHost::StopAllCoroutines() {
  if (routines_.empty()) return;
  // Stopping edits the list and may wake routines that start others; the handles keep each
  // block alive until its turn.
  std::vector<Coroutine> routines;
  routines.reserve(routines_.size());
  for (RoutineControl* control : routines_) routines.push_back(RoutineScheduler::HandleOf(*control));
  for (auto& routine : routines)
    if (RoutineControl* control = routine.Control(); control->host) control->scheduler->Stop(*control);
}

}  // namespace engine
