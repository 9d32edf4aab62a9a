/*
 * Returns a geometry to empty; its texture and material are not owned, so they are only nulled.
 */
#include "engine/ui/WidgetGeometry.h"

namespace engine {

void WidgetGeometry::Clear() {
  positions.clear();
  uvs.clear();
  colors.clear();
  texture = nullptr;
  material = nullptr;
}

}  // namespace engine
