#pragma once
// Queries over the colliders of the current world.
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class World;

class Physics {
 public:
  // Enabled colliders on active objects whose box comes within `radius` of `center`, on the
  // layers of `layerMask` (bit n = layer n), in object order.
  static std::vector<Collider*> OverlapSphere(const World& world, const glm::vec3& center, float radius, int layerMask);
};

}  // namespace engine
