#pragma once
// A component that can be enabled and disabled, hosts routines and receives the frame calls.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/routine/RoutineHost.h"

namespace engine {

class Behaviour : public Component, public RoutineHost {
 public:
  // Which per-frame calls a behaviour type wants; AddComponent works it out from the overrides.
  enum FrameHooks : uint8_t { kNone = 0, kUpdate = 1, kLateUpdate = 2 };

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  std::string_view TypeName() const override { return "Behaviour"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "Behaviour" || Component::IsA(typeName);
  }

  bool RoutinesMayRun() const override;
  RoutineScheduler* Scheduler() const override;

  template <class T>
  static constexpr uint8_t HooksOf() {
    uint8_t hooks = kNone;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) hooks |= kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) hooks |= kLateUpdate;
    return hooks;
  }

 protected:
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
 public:
  // Public so that HooksOf can see overrides; the world is their only caller.
  virtual void Update() {}
  virtual void LateUpdate() {}
  // A message sent to this object by name (answers of the phone bridge); true when taken.
  virtual bool OnReceiveMessage(std::string_view method, const std::string& text) {
    (void)method, (void)text;
    return false;
  }
 protected:
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }

 private:
  friend class GameObject;
  friend class World;
  bool enabled_ = true;
  bool started_ = false;
  bool enlisted_ = false;      // in the world's per-frame lists
  bool startPending_ = false;  // in the world's start list
  uint8_t hooks_ = kUpdate | kLateUpdate;
  uint32_t updateIndex_ = 0;
  uint32_t lateIndex_ = 0;
};

}  // namespace engine
