/*
 * Runs the life of a scene object's components: attaching, waking, enabling, disabling and
 * destroying them. A change of active state starts in SetActive, moves down the tree through
 * RefreshActive, and reaches an object's own components before its children. Behaviours are
 * enlisted with the world before OnEnable and delisted before OnDisable, while Start is left to
 * the world's queue. Callbacks may change the object midway, so its state is checked again after
 * Awake.
 */
#include "engine/core/GameObject.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/EngineLog.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : Object(std::move(name)), world_(world) {
  std::unique_ptr<Transform> transform(new Transform());  // its constructor is for GameObject alone
  transform->owner_ = this;
  // Marked as awoken so that ActivateComponents does not call Awake on the transform.
  transform->awoken_ = true;
  transform_ = transform.get();
  components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  World* w = World::Current();
  return w ? w->CreateGameObject(std::move(name)) : nullptr;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  World* w = World::Current();
  return w ? w->Find(nameOrPath) : nullptr;
}

// Only the root's scene_ counts; the value stored in a child is not read.
int GameObject::scene() const {
  const Transform* t = transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject()->scene_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroying_) return;
  activeSelf_ = active;
  Transform* parent = transform_->parent();
  RefreshActive(parent ? parent->gameObject()->activeInHierarchy_ : true);
}

// Recomputes the cached state: with an inactive parent, an object whose activeSelf_ is true still
// comes out inactive. When the result equals the cached value the walk ends, since the children
// depend on this object's state and their own flags alone.
void GameObject::RefreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now)
    ActivateComponents();
  else
    DeactivateComponents();
  // Callbacks may reparent children, so walk a copy.
  auto children = transform_->children();
  // Passes the member rather than `now`, because a callback may have switched this object again.
  for (Transform* child : children)
    if (child->parent() == transform_) child->gameObject()->RefreshActive(activeInHierarchy_);
}

// Walks by index because Awake and OnEnable may add components and so reallocate the vector. The
// loop ends once a callback deactivates the object.
void GameObject::ActivateComponents() {
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    Component* c = components_[i].get();
    if (c->IsDestroyed() || c->destroying_) continue;
    if (!c->awoken_) {
      // Set before the call, so that a nested activation from inside Awake does not run it twice.
      c->awoken_ = true;
      c->Awake();
      if (!activeInHierarchy_ || c->IsDestroyed()) continue;
    }
    if (auto* b = dynamic_cast<Behaviour*>(c); b && b->enabled_ && !b->enlisted_) {
      world_.Enlist(b);
      b->OnEnable();
      if (!b->started_) world_.QueueStart(b);
    }
  }
}

void GameObject::DeactivateComponents() {
  for (size_t i = 0; i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b || b->IsDestroyed()) continue;
    if (b->enlisted_) {
      world_.Delist(b);
      b->OnDisable();
    }
    // Disabled behaviours need this too, as their routines may still be running.
    b->StopAllCoroutines();
  }
}

// Takes ownership and, on an active object, brings the component up at once; otherwise
// ActivateComponents does so later.
void GameObject::Attach(std::unique_ptr<Component> component, uint8_t hooks) {
  Component* c = component.get();
  c->owner_ = this;
  auto* b = dynamic_cast<Behaviour*>(c);
  if (b) b->hooks_ = hooks;
  components_.push_back(std::move(component));
  if (!activeInHierarchy_ || destroying_) return;  // Awake waits for the first activation
  c->awoken_ = true;
  c->Awake();
  // Awake may have disabled, destroyed or already enlisted the behaviour, or deactivated the
  // object.
  if (b && b->enabled_ && activeInHierarchy_ && !b->IsDestroyed() && !b->enlisted_) {
    world_.Enlist(b);
    b->OnEnable();
    if (!b->started_) world_.QueueStart(b);
  }
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const auto* entry = ComponentRegistry::Instance().Find(typeName);
  if (!entry) {
    EngineLog::Warning("AddComponent: no component type named " + std::string(typeName));
    return nullptr;
  }
  auto component = entry->make();
  Component* raw = component.get();
  Attach(std::move(component), entry->hooks);
  return raw;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->IsDestroyed() && c->IsA(typeName)) return c.get();
  return nullptr;
}

void GameObject::DestroyComponent(Component* c) {
  if (c == transform_) {
    EngineLog::Error("Destroying the transform component is not allowed; destroy the game object instead");
    return;
  }
  // A repeated call, for instance from the component's own OnDisable or OnDestroy, ends here.
  if (c->destroying_ || c->IsDestroyed()) return;
  c->destroying_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    if (b->enlisted_) {
      world_.Delist(b);
      b->OnDisable();
    }
    b->StopAllCoroutines();
  }
  // A component that was never awoken gets no OnDestroy either.
  if (c->awoken_) c->OnDestroy();
  c->MarkDestroyed();
  for (size_t i = 0; i < components_.size(); ++i) {
    if (components_[i].get() == c) {
      // Ownership moves to the world instead of ending here, so a component that destroys itself
      // is not freed while its own callback is running.
      world_.graveyard_.push_back(std::move(components_[i]));
      components_.erase(components_.begin() + static_cast<long>(i));
      break;
    }
  }
}

}  // namespace engine
