#include "engine/ui/WidgetGeometry.h"

namespace engine {

void WidgetGeometry::AddQuad(const glm::vec2 (&corners)[4], const glm::vec2 (&uv)[4], glm::u8vec4 colour) {
  glm::vec3* p = positions.Append(4);
  glm::vec2* t = uvs.Append(4);
  glm::u8vec4* c = colors.Append(4);
  for (int i = 0; i < 4; ++i) {
    p[i] = glm::vec3(corners[i], 0.0f);
    t[i] = uv[i];
    c[i] = colour;
  }
}

void WidgetGeometry::Clear() {
  positions.clear();
  uvs.clear();
  colors.clear();
  texture = nullptr;
  material = nullptr;
}

}  // namespace engine
