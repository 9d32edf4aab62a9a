/*
 * Walks and changes game object hierarchies and starts coroutines on them. The public functions
 * handle null and pass the real work to the engine or to the two local helpers. Child removal
 * works from a copied list, the recursive layer change from the live one. Each coroutine start
 * gets its own host component, which is removed again when nothing started.
 */
#include "client/util/ObjectExtension.h"

#include <string>

#include "client/util/Logger.h"
#include "engine/core/LayerNames.h"

namespace HelpLuaCommon {
namespace {

void SetLayerTree(engine::GameObject* o, int layer, const int* only) {
  // A null filter matches every object. With a filter, an object on another layer keeps it, but
  // its children are still visited below.
  if (!only || o->layer() == *only) o->SetLayer(layer);
  for (engine::Transform* child : o->transform()->children()) SetLayerTree(child->gameObject(), layer, only);
}

// A host that could not start its routine has nothing to run, so it does not stay behind.
engine::Coroutine KeepOrDrop(CoroutineBehaviour* host, engine::Coroutine started) {
  if (!started) host->gameObject()->world().DestroyImmediate(host);
  return started;
}

}  // namespace

std::vector<engine::GameObject*> ObjectExtension::GetAllChildren(const engine::GameObject* o) {
  std::vector<engine::GameObject*> children;
  if (!o) return children;
  // Copies the pointers, so the caller's list does not follow later changes to the hierarchy.
  for (engine::Transform* child : o->transform()->children()) children.push_back(child->gameObject());
  return children;
}

void ObjectExtension::RemoveAllChildren(engine::GameObject* o) {
  if (!o) return;
  for (engine::GameObject* child : GetAllChildren(o)) o->world().Destroy(child);
}

bool ObjectExtension::SetLayer(engine::GameObject* o, std::string_view layerName) {
  if (!o) return false;
  int layer = engine::LayerNames::NameToLayer(layerName);
  // A negative index means the name is unknown, and the object must not be touched with it.
  if (layer < 0) {
    Logger::LogError("SetLayer: no layer named \"" + std::string(layerName) + "\"");
    return false;
  }
  o->SetLayer(layer);
  return true;
}

void ObjectExtension::SetLayerRecursively(engine::GameObject* o, int layer) {
  if (o) SetLayerTree(o, layer, nullptr);
}

void ObjectExtension::SetLayerRecursively(engine::GameObject* o, int layer, int only) {
  // The address of the parameter stays valid because the whole walk finishes before this returns.
  if (o) SetLayerTree(o, layer, &only);
}

engine::Coroutine ObjectExtension::StartCoroutineExt(engine::GameObject* o, const EnumeratorDelegate& factory) {
  if (!o) return {};
  auto* host = o->AddComponent<CoroutineBehaviour>();
  // The host is added before the run, since the routine runs in it; an empty handle makes
  // KeepOrDrop destroy the host.
  return KeepOrDrop(host, host->Run(factory));
}

engine::Coroutine ObjectExtension::StartCoroutineExt(engine::GameObject* o, engine::Routine routine) {
  if (!o) return {};
  auto* host = o->AddComponent<CoroutineBehaviour>();
  return KeepOrDrop(host, host->Run(std::move(routine)));
}

}  // namespace HelpLuaCommon
