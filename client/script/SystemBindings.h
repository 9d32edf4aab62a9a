#pragma once
// The system's own classes of the binding surface that the script host can reach without
// depending on the subsystems built on it (those register through LuaManager::AddRegistration).
namespace engine {
class LuaRegistrar;
}

class SystemBindings {
 public:
  static void Register(engine::LuaRegistrar& reg);
};
