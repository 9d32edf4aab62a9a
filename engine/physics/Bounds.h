#pragma once
// An axis-aligned box in world space: a centre and half-sizes.
#include <glm/glm.hpp>

namespace engine {

class Renderer;

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};

  static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  glm::vec3 size() const { return extents * 2.0f; }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  void Encapsulate(const Bounds& other) { *this = FromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max())); }
  // The squared distance from a point to the box (0 inside).
  float SqrDistance(const glm::vec3& p) const {
    glm::vec3 d = glm::max(glm::abs(p - center) - extents, glm::vec3(0.0f));
    return glm::dot(d, d);
  }
  // World bounds of what a renderer draws: its mesh filter's mesh through the object's transform
  // (an empty box at the object's position when there is no mesh).
  static Bounds OfRenderer(const Renderer& renderer);
};

}  // namespace engine
