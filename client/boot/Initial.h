#pragma once
// The first scene's component: waits until the publisher SDK reports ready, then loads the
// scene "Login" out of the bundles already in local storage.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"

class Initial : public engine::Behaviour {
 public:
  static constexpr const char* kDeviceUtils = "com.olvane.device.DeviceUtils";

  std::string_view TypeName() const override { return "Initial"; }
  bool IsA(std::string_view name) const override { return name == "Initial" || Behaviour::IsA(name); }

  std::string sceneName = "Login";
  bool started = false;
  bool sdkFailureLogged = false;

  // Whether the publisher SDK is ready; without a network it shows the no-network prompt once.
  bool IsSDKInit();
  engine::Routine LoadLogin();

  static void RegisterType();

 public:
  // Frame calls (public so the world can tell which ones a type has).
  void Update() override;

 protected:
  void Start() override;
};
