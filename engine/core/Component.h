#pragma once
// A part of a game object. Behaviours (below) get the per-frame and lifecycle calls.
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform* transform() const;
  World* world() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // The name the component type is registered and found under ("Transform", "LuaBehaviour").
  virtual std::string_view TypeName() const { return "Component"; }
  // Whether this component answers to a type name, its own or one of its bases'.
  virtual bool IsA(std::string_view typeName) const { return typeName == "Component"; }

 protected:
  // Lifecycle moments. Awake runs once when the object is first active; OnDestroy once at the end.
  virtual void Awake() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class World;
  friend class Behaviour;
  GameObject* owner_ = nullptr;
  bool awoken_ = false;
  bool destroying_ = false;
};

}  // namespace engine
