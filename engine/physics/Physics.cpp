/*
 * Finds colliders near a point by walking the world's objects, testing each collider's world box
 * rather than its exact shape.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

std::vector<Collider*> Physics::OverlapSphere(const World& world, const glm::vec3& center, float radius, int layerMask) {
  std::vector<Collider*> out;
  for (auto& go : world.objects()) {
    if (go->IsDestroyed() || !go->activeInHierarchy()) continue;
    // The range test comes first because shifting by a negative count or by 32 is undefined.
    if (go->layer() < 0 || go->layer() >= 32 || !(layerMask & (1 << go->layer()))) continue;
    for (Collider* c : go->GetComponents<Collider>())
      if (c->enabled() && c->bounds().SqrDistance(center) <= radius * radius) out.push_back(c);
  }
  return out;
}

}  // namespace engine
