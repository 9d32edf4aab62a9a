/*
 * Serves the static clock getters from the current world's TimeState; with no current world they
 * read a shared default, zeroes and a time scale of 1.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace engine {
namespace {
const TimeState& state() {
  static const TimeState none;
  World* w = World::Current();
  return w ? w->time() : none;
}
}  // namespace

double Time::time() { return state().time; }
double Time::deltaTime() { return state().deltaTime; }
double Time::unscaledTime() { return state().unscaledTime; }
double Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
double Time::realtimeSinceStartup() { return state().realtimeSinceStartup; }
double Time::timeScale() { return state().timeScale; }
unsigned long long Time::frameCount() { return state().frameCount; }

void Time::SetTimeScale(double scale) {
  // Negative scales become 0, so scaled time can stop but not run backwards.
  if (World* w = World::Current()) w->time().timeScale = scale < 0 ? 0 : scale;
}

}  // namespace engine
