#pragma once
// Tweens the object's local scale from `from` to `to`.
#include <string_view>

#include <glm/glm.hpp>

#include "engine/ui/TweenBase.h"

namespace engine {

class GameObject;

class ScaleTween : public TweenBase {
 public:
  std::string_view TypeName() const override { return "ScaleTween"; }
  bool IsA(std::string_view typeName) const override { return typeName == "ScaleTween" || TweenBase::IsA(typeName); }

  glm::vec3 from{1.0f};
  glm::vec3 to{1.0f};

  glm::vec3 value() const;
  void SetValue(const glm::vec3& scale);

  // Tweens the object's scale from where it is to `scale` over `duration` seconds, adding the
  // tween when the object has none.
  static ScaleTween* Begin(GameObject* object, float duration, const glm::vec3& scale);

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
