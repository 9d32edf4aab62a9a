/*
 * Switches a behaviour on and off and tells whether its routines may run. On an inactive object
 * only the flag changes, and GameObject reads it at the next activation.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  GameObject* go = gameObject();
  if (!go || !go->activeInHierarchy() || IsDestroyed() || !awoken_) return;
  World& w = go->world();
  if (enabled) {
    w.Enlist(this);
    OnEnable();
    if (!started_) w.QueueStart(this);
  } else {
    w.Delist(this);
    OnDisable();
  }
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy() && !IsDestroyed();
}

// enabled_ plays no part here: disabling a behaviour leaves its routines alone, while deactivating
// its object stops them.
bool Behaviour::RoutinesMayRun() const {
  return gameObject() && gameObject()->activeInHierarchy() && !IsDestroyed() && !gameObject()->IsDestroyed();
}

RoutineScheduler* Behaviour::Scheduler() const {
  return gameObject() ? &gameObject()->world().routines() : nullptr;
}

}  // namespace engine
