#pragma once
// A prefab asset: a document of one object tree, instantiated as often as wanted. Asset
// references inside it resolve against the bundle it came from, then the built-in resources.
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/SceneDocument.h"
#include "engine/core/Object.h"

namespace engine {

class Prefab : public Object {
 public:
  // None (and the reason in *error) unless the text is a document of exactly one root.
  static std::shared_ptr<Prefab> Parse(std::string name, std::string_view text, AssetResolver resolver,
                                       std::string* error = nullptr);

  Prefab(std::string name, SceneDocument document, AssetResolver resolver);
  ~Prefab() override;

  const SceneDocument& document() const { return document_; }
  // A copy of the tree in the world's current scene (World::Current() when none is given),
  // named like the root with "(Clone)" appended unless keepName.
  GameObject* Instantiate(Transform* parent = nullptr, World* world = nullptr, bool keepName = false) const;
  // The JSON of the first component of that type on the root, or null; lets data such as an
  // atlas be read from a prefab without making objects.
  const Json* FindRootComponent(std::string_view typeName) const;
  // The prefab's own objects, built once into a world of assets that never runs: the root stays
  // inactive, so components hold their fields without Awake. Lets callers read components of
  // a prefab (an atlas) as objects. Not to be changed.
  GameObject* Template() const;

 private:
  SceneDocument document_;
  AssetResolver resolver_;
  mutable Ref<GameObject> template_;
};

}  // namespace engine
