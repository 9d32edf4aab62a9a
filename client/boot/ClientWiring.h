#pragma once
// Puts the client together: registers every component type documents may name, and connects
// the subsystems that reach each other by name (the resource manager to the update flow and
// the script host, the bundle manager to the in-package copier, the dialogs to their templates,
// the script host to the bundles). Runs once per process, before the first scene loads.
#include <optional>
#include <string>

namespace engine {
class World;
}

class Settings;

class ClientWiring {
 public:
  // Settings of the subsystems wired here; before Settings::Load.
  static void RegisterSettings();
  // Pushes those settings into their subsystems; after Settings::Apply. The error names a
  // value that cannot be used (the client must not start without what it asks for).
  static std::optional<std::string> ApplySettings(const Settings& settings);
  static void RegisterComponentTypes();
  static void ConnectSubsystems();
  // Per world: delivery of the phone's answers each frame.
  static void AttachTo(engine::World& world);
};
