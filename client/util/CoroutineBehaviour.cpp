#include "client/util/CoroutineBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace HelpLuaCommon {

engine::Coroutine CoroutineBehaviour::Run(engine::Routine routine) {
  return StartCoroutine(RunInternal(std::move(routine)));
}

engine::Coroutine CoroutineBehaviour::Run(const EnumeratorDelegate& factory) {
  engine::Routine routine = factory ? factory() : engine::Routine();
  return Run(std::move(routine));
}

engine::Routine CoroutineBehaviour::RunInternal(engine::Routine routine) {
  // When the host goes away during the wait, this routine is stopped here and never resumes.
  co_await std::move(routine);
  if (engine::World* w = world()) w->Destroy(this);
}

}  // namespace HelpLuaCommon
