#pragma once
// A shape on an object that physics queries find.
#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"

namespace engine {

class Collider : public Component {
 public:
  std::string_view TypeName() const override { return "Collider"; }
  bool IsA(std::string_view typeName) const override { return typeName == "Collider" || Component::IsA(typeName); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger) { isTrigger_ = trigger; }
  // The shape's world-space box.
  virtual Bounds bounds() const = 0;

 private:
  bool enabled_ = true;
  bool isTrigger_ = false;
};

}  // namespace engine
