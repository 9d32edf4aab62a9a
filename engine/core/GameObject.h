/*
 * Ties a set of owned components to one place in the transform tree and one world. Every way of
 * adding a component ends in Attach, which sets its owner and, on an active object, wakes and
 * enables it. Lookups go by C++ type or by registered name and skip destroyed components; the
 * variants for children and parents follow the transforms. Those templates are defined after the
 * include of Transform.h at the end, because they need the complete type.
 */
#pragma once
// A scene object: a name, tag, layer and active flag, a transform and its components.
// Game objects are owned by their world; hold them through Ref<GameObject>.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;
class World;

class GameObject : public Object {
 public:
  // Made through World::CreateGameObject (or GameObject::Create for the current world).
  GameObject(World& world, std::string name);
  ~GameObject() override;

  static GameObject* Create(std::string name);
  static GameObject* Find(std::string_view nameOrPath);

  World& world() const { return world_; }
  Transform* transform() const { return transform_; }

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // The object's own flag; it can be true while an inactive ancestor keeps activeInHierarchy
  // false.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // The scene the object belongs to (its root's); 0 is the scene of objects that survive loads.
  int scene() const;

  // The frame hooks are worked out from T at compile time. Awake and OnEnable may already have run
  // when this returns, and the object keeps ownership of the result.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    // The constructor runs before the owner is set, so gameObject() is still null inside it;
    // set-up that needs the object belongs in Awake.
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    uint8_t hooks = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) hooks = Behaviour::HooksOf<T>();
    Attach(std::move(component), hooks);
    return raw;
  }
  // By registered type name; null (and a log line) when no such type is registered.
  Component* AddComponent(std::string_view typeName);

  template <class T>
  T* GetComponent() const {
    // The cast also accepts types derived from T, and the first match in the order of attachment
    // wins.
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Starts with this object itself and takes no account of active flags.
  template <class T>
  T* GetComponentInParent() const;

  Component* GetComponent(std::string_view typeName) const;
  // The transform is the first entry, as the constructor adds it.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend class Behaviour;
  void Attach(std::unique_ptr<Component> component, uint8_t hooks);
  void RefreshActive(bool parentActive);
  void ActivateComponents();
  void DeactivateComponents();
  void DestroyComponent(Component* component);

  // A reference, so an object stays with one world for its whole life.
  World& world_;
  // Points into components_, which owns it; DestroyComponent refuses to remove it.
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  int scene_ = 1;
  bool activeSelf_ = true;
  // Cached result of activeSelf_ and the parent's state, kept up to date by RefreshActive.
  bool activeInHierarchy_ = true;
  // While set, SetActive does nothing and Attach adds components without waking them.
  bool destroying_ = false;
  size_t worldIndex_ = 0;
};

}  // namespace engine

#include "engine/core/Transform.h"

namespace engine {

// Searches depth first: this object, then each child's whole subtree before the next child. An
// inactive object ends the search of its branch unless includeInactive is set.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

// Results come in the same depth-first order, parents before their children.
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_->children()) {
    auto more = child->gameObject()->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine
