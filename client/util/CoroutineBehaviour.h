#pragma once
// A component that hosts one routine and removes itself from its object once the routine has
// run to its end. The routine lives exactly as long as the object keeps running it: destroying
// or deactivating the object stops it, and the component then stays where it is.
#include <functional>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"

namespace HelpLuaCommon {

// Makes the routine to run (called at once by Run).
using EnumeratorDelegate = std::function<engine::Routine()>;

class CoroutineBehaviour : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "CoroutineBehaviour"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "CoroutineBehaviour" || Behaviour::IsA(typeName);
  }

  // Runs the routine nested in a host routine that destroys this component at its end. Returns
  // the host routine, empty when the object cannot run routines now.
  engine::Coroutine Run(engine::Routine routine);
  // Calls the factory at once (its failure propagates before anything starts), then Run.
  engine::Coroutine Run(const EnumeratorDelegate& factory);

 private:
  engine::Routine RunInternal(engine::Routine routine);
};

}  // namespace HelpLuaCommon
