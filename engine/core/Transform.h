#pragma once
// Position, rotation and scale in a hierarchy. World values are cached and recomputed only
// after a change; hasChanged is set on every change to the transform or one of its parents.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

class Transform : public Component {
 public:
  // Transforms come from a pool of fixed slots, so a scene's transforms lie side by side in
  // memory and a pass over many of them (moving, or reading their matrices) streams instead
  // of chasing scattered heap blocks.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  std::string_view TypeName() const override { return "Transform"; }
  bool IsA(std::string_view typeName) const override { return typeName == "Transform" || Component::IsA(typeName); }

  // Hierarchy
  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world position, rotation and scale across the move.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  Transform* root();
  // A child by name, or a path of names separated by "/".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  // Local values
  const glm::vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p);
  const glm::quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q);
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 localEulerAngles() const;  // degrees
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World values
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;  // degrees
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const;
  const glm::mat4& localToWorldMatrix() const;
  // The same matrix without caching it: a pass that reads many transforms once each leaves
  // their cached matrices untouched (and their memory unwritten).
  glm::mat4 ComputeLocalToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
  void Translate(const glm::vec3& delta, bool worldSpace = false);
  void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
  // Turns the forward axis towards the target, with up as the hint for the up axis.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
  void LookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0)) {
    LookAt(target.position(), worldUp);
  }

  // Grows whenever any transform changes parent or sibling order, so caches of hierarchy
  // walks can tell they are stale.
  static uint64_t hierarchyVersion();
  // Grows whenever any transform moves, turns or scales (or one of its parents does).
  static uint64_t changeCount();

  // Grows whenever this transform or one below it moves, or something drawn below it marks
  // itself changed: a cache of a subtree (a UI panel's draw list) checks one number.
  uint64_t subtreeChangeCount() const { return subtreeChanges_; }
  void MarkSubtreeChanged();
  // Grows only when this transform or one below it moves: a cache that hears of every other
  // change in the subtree need not look at the transforms below while this stands.
  uint64_t subtreeMoveCount() const { return subtreeMoves_; }

  bool hasChanged() const { return hasChanged_; }
  void SetHasChanged(bool changed) { hasChanged_ = changed; }

  // Degrees from a quaternion in the engine's convention (Z, then X, then Y).
  static glm::vec3 ToEuler(const glm::quat& q);
  static glm::quat FromEuler(const glm::vec3& degrees);

 private:
  friend class GameObject;
  friend class World;
  void Changed();
  void Moved();
  void RemoveChild(Transform* child);

  // What a move and a pass over moved transforms touch comes first, in two cache lines of a
  // pooled slot (the hierarchy and the change counts; then the local values); the cached matrix
  // last.
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t subtreeChanges_ = 0;
  uint64_t subtreeMoves_ = 0;
  glm::vec3 localPosition_{0.0f};
  mutable bool dirty_ = true;
  bool hasChanged_ = true;
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 world_{1.0f};
};

}  // namespace engine
