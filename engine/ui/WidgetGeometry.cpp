#include "engine/ui/WidgetGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

void WidgetGeometry::AddQuad(const glm::vec4& rect, const glm::vec4& uvRect, glm::u8vec4 colour) {
  const size_t n = positions.size();
  positions.resize(n + 4);
  uvs.resize(n + 4);
  colors.resize(n + 4, colour);
  glm::vec3* p = positions.data() + n;
  p[0] = {rect.x, rect.y, 0.0f};
  p[1] = {rect.x, rect.w, 0.0f};
  p[2] = {rect.z, rect.w, 0.0f};
  p[3] = {rect.z, rect.y, 0.0f};
  glm::vec2* t = uvs.data() + n;
  t[0] = {uvRect.x, uvRect.y};
  t[1] = {uvRect.x, uvRect.w};
  t[2] = {uvRect.z, uvRect.w};
  t[3] = {uvRect.z, uvRect.y};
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
}

glm::u8vec4 WidgetGeometry::ToBytes(const glm::vec4& colour, float alphaFactor) {
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a * alphaFactor)};
}

}  // namespace engine
