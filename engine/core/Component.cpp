/*
 * Answers a component's questions about its surroundings through owner_, which is null until
 * GameObject attaches it; the answers are then null, empty or false.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }
World* Component::world() const { return owner_ ? &owner_->world() : nullptr; }

const std::string& Component::tag() const {
  // Static, so that the returned reference stays valid without an owner.
  static const std::string none;
  return owner_ ? owner_->tag() : none;
}

bool Component::CompareTag(std::string_view tag) const { return owner_ && owner_->CompareTag(tag); }

}  // namespace engine
