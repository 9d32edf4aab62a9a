#pragma once
// The classes scripts reach, registered in three lists in order: the engine's, the widget
// kit's, and the system's own (with the script host's classes). Other subsystems add their
// classes with LuaManager::AddRegistration.
namespace engine {
class LuaRegistrar;
}

class ScriptBindings {
 public:
  static void RegisterEngine(engine::LuaRegistrar& reg);
  static void RegisterPackages(engine::LuaRegistrar& reg);
  static void RegisterSystem(engine::LuaRegistrar& reg);
  // Component types the script host adds to documents and AddComponent by name.
  static void RegisterComponentTypes();
};
