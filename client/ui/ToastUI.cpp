/*
 * Plays the toast's scale tween forwards, then backwards after a delay. One finished callback
 * serves both ends, and reversing_ tells it which one was reached.
 */
#include "client/ui/ToastUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void ToastUI::Awake() {
  auto* tween = tweenScale.Get();
  if (!tween) return;
  // The callback holds a Ref instead of this, so a finish after the toast's destruction finds
  // null.
  engine::Ref<ToastUI> self(this);
  // The appearing animation's end starts the disappearing one, whose end removes the toast.
  tween->AddOnFinished([self] {
    ToastUI* toast = self.Get();
    if (!toast) return;
    if (!toast->reversing_)
      toast->TweenReverse();
    else
      toast->gameObject()->world().Destroy(toast->gameObject());
  });
}

void ToastUI::SetText(std::string text) {
  if (auto* l = label.Get()) l->SetText(std::move(text));
}

std::string ToastUI::text() const {
  auto* l = label.Get();
  return l ? l->text() : std::string();
}

void ToastUI::TweenReverse() {
  if (reversing_) return;
  reversing_ = true;
  auto* tween = tweenScale.Get();
  if (!tween) {
    // Without a tween no finished callback can come, so the removal is scheduled directly.
    gameObject()->world().Destroy(gameObject(), kStaySeconds);
    return;
  }
  tween->delay = kStaySeconds;
  tween->PlayReverse();
}
