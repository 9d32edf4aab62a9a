#include "engine/assets/Prefab.h"

namespace engine {
namespace {

// The world that holds prefab templates. It is never stepped, so nothing in it runs; making
// it must not change which world is current.
World& assetWorld() {
  static World* world = [] {
    World* previous = World::Current();
    auto* w = new World();
    if (previous) previous->MakeCurrent();
    return w;
  }();
  return *world;
}

}  // namespace

std::shared_ptr<Prefab> Prefab::Parse(std::string name, std::string_view text, AssetResolver resolver, std::string* error) {
  auto doc = SceneDocument::Parse(text, error);
  if (!doc) return nullptr;
  if (doc->json()["objects"].size() != 1) {
    if (error) *error = "a prefab holds exactly one root object";
    return nullptr;
  }
  return std::make_shared<Prefab>(std::move(name), std::move(*doc), std::move(resolver));
}

Prefab::Prefab(std::string name, SceneDocument document, AssetResolver resolver)
    : Object(std::move(name)), document_(std::move(document)), resolver_(std::move(resolver)) {}

Prefab::~Prefab() {
  GameObject* made = template_.Get();
  if (!made) return;
  // Free the template now; stepping the asset world (which runs nothing) empties its graveyard.
  World& world = assetWorld();
  World* current = World::Current();
  world.DestroyImmediate(made);
  world.Step(0);
  if (current && current != &world) current->MakeCurrent();
}

GameObject* Prefab::Instantiate(Transform* parent, World* world, bool keepName) const {
  if (!world) world = parent ? parent->world() : World::Current();
  if (!world) return nullptr;
  SceneDocument::BuildOptions options;
  options.parent = parent;
  options.resolver = resolver_;
  if (!keepName) options.nameSuffix = "(Clone)";
  auto roots = document_.Build(*world, options);
  return roots.empty() ? nullptr : roots.front();
}

const Json* Prefab::FindRootComponent(std::string_view typeName) const {
  const Json& root = document_.json()["objects"][0];
  auto it = root.find("components");
  if (it == root.end()) return nullptr;
  for (auto& c : *it)
    if (c["type"].get<std::string>() == typeName) return &c;
  return nullptr;
}

GameObject* Prefab::Template() const {
  if (auto* existing = template_.Get()) return existing;
  SceneDocument::BuildOptions options;
  options.resolver = resolver_;
  options.keepInactive = true;
  auto roots = document_.Build(assetWorld(), options);
  template_ = roots.empty() ? nullptr : roots.front();
  return template_.Get();
}

}  // namespace engine
