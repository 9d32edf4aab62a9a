#pragma once
// A box collider: a centre and a size in the object's local space.
#include <glm/glm.hpp>

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  std::string_view TypeName() const override { return "BoxCollider"; }
  bool IsA(std::string_view typeName) const override { return typeName == "BoxCollider" || Collider::IsA(typeName); }

  const glm::vec3& center() const { return center_; }
  void SetCenter(const glm::vec3& c) { center_ = c; }
  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& s) { size_ = s; }
  // The box's eight corners through the transform, as a world box.
  Bounds bounds() const override;
  // Registers "BoxCollider" by name with its document fields; runs once.
  static void RegisterComponentType();

 private:
  glm::vec3 center_{0.0f};
  glm::vec3 size_{1.0f};
};

}  // namespace engine
