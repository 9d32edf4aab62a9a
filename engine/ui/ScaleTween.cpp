/*
 * Blends an object's local scale between two endpoints; Begin reuses a tween already on the
 * object.
 */
#include "engine/ui/ScaleTween.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

glm::vec3 ScaleTween::value() const { return transform()->localScale(); }
void ScaleTween::SetValue(const glm::vec3& scale) { transform()->SetLocalScale(scale); }

void ScaleTween::OnUpdate(float factor, bool isFinished) {
  (void)isFinished;
  // Not clamped: from 1 to 3, factor 0.25 gives 1.5 and 1.25 overshoots to 3.5.
  SetValue(from * (1.0f - factor) + to * factor);
}

ScaleTween* ScaleTween::Begin(GameObject* object, float duration, const glm::vec3& scale) {
  if (!object) return nullptr;
  auto* tween = object->GetComponent<ScaleTween>();
  if (!tween) tween = object->AddComponent<ScaleTween>();
  // Read before the restart, so a tween interrupted midway carries on from the scale it reached.
  tween->from = tween->value();
  tween->to = scale;
  tween->duration = duration;
  tween->PlayForward();
  tween->SetTweenFactor(0.0f);
  if (duration <= 0) tween->Finish();
  return tween;
}

}  // namespace engine
