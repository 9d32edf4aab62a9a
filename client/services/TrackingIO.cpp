/*
 * Looks the component up in the current world on each call, since a stored pointer could outlive
 * its world.
 */
#include "client/services/TrackingIO.h"

#include "engine/core/World.h"

TrackingIO* TrackingIO::Instance() {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  if (auto* existing = world->FindObjectOfType<TrackingIO>()) return existing;
  return world->CreateGameObject(kObjectName)->AddComponent<TrackingIO>();
}
