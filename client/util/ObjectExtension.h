#pragma once
// Operations on engine objects that scripts call as methods of those objects. Each takes a
// game object or any component of one; a null object does nothing (and returns empty).
#include <string_view>
#include <vector>

#include "client/util/CoroutineBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace HelpLuaCommon {

class ObjectExtension {
 public:
  // The direct children, in child order.
  static std::vector<engine::GameObject*> GetAllChildren(const engine::GameObject* o);
  // Destroys every direct child (at the end of the frame).
  static void RemoveAllChildren(engine::GameObject* o);
  // Destroys the object of every T on o and its descendants, o itself included when it has one.
  template <class T>
  static void RemoveChildrenWithComponent(engine::GameObject* o, bool includeInactive = false) {
    if (!o) return;
    for (T* component : o->GetComponentsInChildren<T>(includeInactive))
      if (engine::GameObject* owner = component->gameObject()) owner->world().Destroy(owner);
  }
  // The layer of that name; false (layer unchanged, logged) for a name no layer has.
  static bool SetLayer(engine::GameObject* o, std::string_view layerName);
  static void SetLayerRecursively(engine::GameObject* o, int layer);
  // Sets the layer only where it currently equals `only`; the walk always goes into children.
  static void SetLayerRecursively(engine::GameObject* o, int layer, int only);
  // o's T, or a new T added to o.
  template <class T>
  static T* EnsureComponent(engine::GameObject* o) {
    if (!o) return nullptr;
    if (T* existing = o->GetComponent<T>()) return existing;
    return o->AddComponent<T>();
  }
  // Adds a fresh CoroutineBehaviour to o and runs the routine in it; several run side by side.
  static engine::Coroutine StartCoroutineExt(engine::GameObject* o, const EnumeratorDelegate& factory);
  static engine::Coroutine StartCoroutineExt(engine::GameObject* o, engine::Routine routine);

  // The same on a component's object.
  static std::vector<engine::GameObject*> GetAllChildren(const engine::Component* c) { return GetAllChildren(Owner(c)); }
  static void RemoveAllChildren(engine::Component* c) { RemoveAllChildren(Owner(c)); }
  template <class T>
  static void RemoveChildrenWithComponent(engine::Component* c, bool includeInactive = false) {
    RemoveChildrenWithComponent<T>(Owner(c), includeInactive);
  }
  static bool SetLayer(engine::Component* c, std::string_view layerName) { return SetLayer(Owner(c), layerName); }
  static void SetLayerRecursively(engine::Component* c, int layer) { SetLayerRecursively(Owner(c), layer); }
  static void SetLayerRecursively(engine::Component* c, int layer, int only) { SetLayerRecursively(Owner(c), layer, only); }
  template <class T>
  static T* EnsureComponent(engine::Component* c) { return EnsureComponent<T>(Owner(c)); }
  static engine::Coroutine StartCoroutineExt(engine::Component* c, const EnumeratorDelegate& factory) {
    return StartCoroutineExt(Owner(c), factory);
  }
  static engine::Coroutine StartCoroutineExt(engine::Component* c, engine::Routine routine) {
    return StartCoroutineExt(Owner(c), std::move(routine));
  }

 private:
  static engine::GameObject* Owner(const engine::Component* c) { return c ? c->gameObject() : nullptr; }
};

}  // namespace HelpLuaCommon
