#include "engine/assets/Instantiate.h"

#include "engine/core/World.h"

namespace engine {

GameObject* Instantiate(const GameObject& original, Transform* parent) {
  std::vector<std::shared_ptr<Object>> assets;
  SceneDocument copy = SceneDocument::CaptureForCopy({&original}, &assets);
  World& world = parent ? *parent->world() : (World::Current() ? *World::Current() : original.world());
  SceneDocument::BuildOptions options;
  options.parent = parent;
  options.assets = &assets;
  options.nameSuffix = "(Clone)";
  auto roots = copy.Build(world, options);
  return roots.empty() ? nullptr : roots.front();
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return prefab.Instantiate(parent); }

}  // namespace engine
