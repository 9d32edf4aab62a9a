#include "engine/ui/WidgetGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

void WidgetGeometry::AddQuad(const glm::vec4& rect, const glm::vec4& uvRect, glm::u8vec4 colour) {
  // One append of four per array on kept capacity: a refill writes in place, nothing zeroed first.
  const glm::vec3 p[4] = {{rect.x, rect.y, 0.0f}, {rect.x, rect.w, 0.0f}, {rect.z, rect.w, 0.0f}, {rect.z, rect.y, 0.0f}};
  const glm::vec2 t[4] = {{uvRect.x, uvRect.y}, {uvRect.x, uvRect.w}, {uvRect.z, uvRect.w}, {uvRect.z, uvRect.y}};
  positions.insert(positions.end(), p, p + 4);
  uvs.insert(uvs.end(), t, t + 4);
  colors.insert(colors.end(), 4, colour);
}

void WidgetGeometry::AddQuad(const glm::vec2 (&corners)[4], const glm::vec2 (&uv)[4], glm::u8vec4 colour) {
  for (int i = 0; i < 4; ++i) {
    positions.emplace_back(corners[i], 0.0f);
    uvs.push_back(uv[i]);
  }
  colors.insert(colors.end(), 4, colour);
}

void WidgetGeometry::Clear() {
  positions.clear();
  uvs.clear();
  colors.clear();
  texture = nullptr;
  material = nullptr;
}

glm::u8vec4 WidgetGeometry::ToBytes(const glm::vec4& colour, float alphaFactor) {
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a * alphaFactor)};
}

}  // namespace engine
