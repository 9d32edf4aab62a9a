/*
 * Picks the parent for dropped items: reparentTarget, else its own transform.
 */
#include "engine/ui/UIDragDropContainer.h"

namespace engine {

Transform* UIDragDropContainer::target() const {
  if (Transform* t = reparentTarget.Get()) return t;
  return transform();
}

}  // namespace engine
