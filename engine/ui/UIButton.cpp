/*
 * Tints a target widget by button state and runs the click actions. Presses, hovers and enabling
 * go through SetState, which recolours only once Start has taken the target's colour as the
 * default. A state set before that is still stored, and Start then picks Normal or Disabled from
 * isEnabled_.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIWidget.h"

namespace engine {

UIButton* UIButton::current = nullptr;

UIWidget* UIButton::tweenTarget() const {
  if (UIWidget* w = tweenTarget_.Get()) return w;
  return gameObject() ? gameObject()->GetComponent<UIWidget>() : nullptr;
}

void UIButton::SetTweenTarget(UIWidget* widget) { tweenTarget_ = widget; }

void UIButton::Start() {
  // Taken once, so a later Start cannot mistake a state colour for the default.
  if (UIWidget* w = tweenTarget(); w && !defaultTaken_) {
    defaultColor = w->color();
    defaultTaken_ = true;
  }
  SetState(isEnabled_ ? State::Normal : State::Disabled);
}

void UIButton::OnDisable() {
  // Clears a hover or pressed tint that would otherwise stay while the button is off.
  if (isEnabled_) SetState(State::Normal);
}

void UIButton::SetIsEnabled(bool enabled) {
  if (isEnabled_ == enabled) return;
  isEnabled_ = enabled;
  SetState(enabled ? State::Normal : State::Disabled);
}

void UIButton::SetState(State state) {
  state_ = state;
  UIWidget* w = tweenTarget();
  if (!w || !defaultTaken_) return;
  switch (state) {
    case State::Normal: w->SetColor(defaultColor); break;
    case State::Hover: w->SetColor(hover); break;
    case State::Pressed: w->SetColor(pressed); break;
    case State::Disabled: w->SetColor(disabledColor); break;
  }
}

bool UIButton::Press() {
  if (!isActiveAndEnabled() || !isEnabled_) return false;
  UICamera::Click(gameObject());
  return true;
}

void UIButton::OnPress(bool isPressed) {
  if (!isEnabled_) return;
  SetState(isPressed ? State::Pressed : State::Normal);
}

void UIButton::OnHover(bool over) {
  if (!isEnabled_) return;
  SetState(over ? State::Hover : State::Normal);
}

void UIButton::OnClick() {
  if (!isEnabled_ || !isActiveAndEnabled()) return;
  UIButton* previous = current;
  current = this;
  Ref<UIButton> self(this);
  auto actions = onClick;  // an action may change the list
  for (auto& action : actions) {
    // An action may destroy the button, so the reference is tested before each one.
    if (!self) break;
    if (action) action();
  }
  current = previous;
}

}  // namespace engine
