#pragma once
// The tracking SDK's scene component. On this platform the SDK reports nothing; the component
// only has to exist once the tracker has been used, as the SDK's own accessor guarantees.
#include <string_view>

#include "engine/core/Behaviour.h"

class TrackingIO : public engine::Behaviour {
 public:
  static constexpr const char* kObjectName = "TrackingIO";

  // The component in the current world's scene, or a new object "TrackingIO" holding one;
  // nullptr when there is no world.
  static TrackingIO* Instance();

  std::string_view TypeName() const override { return "TrackingIO"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "TrackingIO" || engine::Behaviour::IsA(typeName);
  }
};
