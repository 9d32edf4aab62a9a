/*
 * Resolves the drop parent on each call, falling back to its own transform.
 */
#include "engine/ui/DropContainer.h"

namespace engine {

Transform* DropContainer::target() const {
  if (Transform* t = reparentTarget.Get()) return t;
  return transform();
}

}  // namespace engine
