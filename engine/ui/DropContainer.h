#pragma once
// Marks an object as a place where dragged items may be dropped; dropped items go under the
// reparent target (the container itself when none is set).
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class DropContainer : public Behaviour {
 public:
  std::string_view TypeName() const override { return "DropContainer"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "DropContainer" || Behaviour::IsA(typeName);
  }

  Ref<Transform> reparentTarget;
  // Where dropped items go: the reparent target, or the container's own transform.
  Transform* target() const;
};

}  // namespace engine
