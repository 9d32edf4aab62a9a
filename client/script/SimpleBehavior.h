#pragma once
// An empty component with no behaviour of its own (a marker objects can carry).
#include "engine/core/Behaviour.h"

class SimpleBehavior : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "SimpleBehavior"; }
  bool IsA(std::string_view typeName) const override { return typeName == "SimpleBehavior" || Behaviour::IsA(typeName); }
  static void RegisterComponentType();
};
