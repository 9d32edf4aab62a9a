/*
 * Turns boxes given in an object's local space into world-space axis-aligned boxes. The collider's
 * bounds and a renderer's bounds share one helper that carries the box through the object's
 * matrix: the collider hands it its own centre and size, the renderer the box around its mesh's
 * vertices. Nothing is cached, so a moved object is measured afresh on the next call.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

Bounds Through(const glm::mat4& m, const glm::vec3& center, const glm::vec3& half) {
  glm::vec3 lo(0.0f), hi(0.0f);
  for (int i = 0; i < 8; ++i) {
    glm::vec3 corner = center + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
    // The first corner seeds both limits; keeping the initial zeros would stretch the box to the
    // world origin.
    lo = i == 0 ? w : glm::min(lo, w);
    hi = i == 0 ? w : glm::max(hi, w);
  }
  return Bounds::FromMinMax(lo, hi);
}

}  // namespace

Bounds BoxCollider::bounds() const { return Through(transform()->localToWorldMatrix(), center_, size_ * 0.5f); }

Bounds Bounds::OfRenderer(const Renderer& renderer) {
  Transform* t = renderer.transform();
  auto* filter = renderer.gameObject()->GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh() || filter->sharedMesh()->vertices().empty()) return {t->position(), glm::vec3(0.0f)};
  const auto& vertices = filter->sharedMesh()->vertices();
  glm::vec3 lo = vertices[0], hi = vertices[0];
  for (const auto& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // The local box is boxed again, so a rotated mesh can get a loose fit: a unit square turned 45
  // degrees measures about 1.41 across.
  return Through(t->localToWorldMatrix(), (lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void BoxCollider::RegisterComponentType() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Instance().Register<BoxCollider>("BoxCollider");
  auto& fields = ComponentFields::Instance();
  fields.AddValue<BoxCollider>("BoxCollider", "center", &BoxCollider::center, &BoxCollider::SetCenter);
  fields.AddValue<BoxCollider>("BoxCollider", "size", &BoxCollider::size, &BoxCollider::SetSize);
}

}  // namespace engine
