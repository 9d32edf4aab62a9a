/*
 * Turns pointer events into a state, a tint on the target widget and a run of click actions. Start
 * must take the widget's own colour first; until then SetState records the state but leaves the
 * colour alone. Press goes through WidgetCamera::Click, so it reaches the same handlers as a real
 * click.
 */
#include "engine/ui/WidgetButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/Widget.h"

namespace engine {

WidgetButton* WidgetButton::current = nullptr;

Widget* WidgetButton::tweenTarget() const {
  if (Widget* w = tweenTarget_.Get()) return w;
  return gameObject() ? gameObject()->GetComponent<Widget>() : nullptr;
}

void WidgetButton::SetTweenTarget(Widget* widget) { tweenTarget_ = widget; }

void WidgetButton::Start() {
  // Taken once only, before the first tint, so a hover or pressed colour is not mistaken for the
  // default.
  if (Widget* w = tweenTarget(); w && !defaultTaken_) {
    defaultColor = w->color();
    defaultTaken_ = true;
  }
  SetState(isEnabled_ ? State::Normal : State::Disabled);
}

void WidgetButton::OnDisable() {
  // Leaves no hover or press tint behind; a button switched off by SetIsEnabled keeps its disabled
  // colour.
  if (isEnabled_) SetState(State::Normal);
}

void WidgetButton::SetIsEnabled(bool enabled) {
  if (isEnabled_ == enabled) return;
  isEnabled_ = enabled;
  SetState(enabled ? State::Normal : State::Disabled);
}

void WidgetButton::SetState(State state) {
  state_ = state;
  Widget* w = tweenTarget();
  if (!w || !defaultTaken_) return;
  switch (state) {
    case State::Normal: w->SetColor(defaultColor); break;
    case State::Hover: w->SetColor(hover); break;
    case State::Pressed: w->SetColor(pressed); break;
    case State::Disabled: w->SetColor(disabledColor); break;
  }
}

bool WidgetButton::Press() {
  if (!isActiveAndEnabled() || !isEnabled_) return false;
  WidgetCamera::Click(gameObject());
  return true;
}

void WidgetButton::OnPress(bool isPressed) {
  if (!isEnabled_) return;
  SetState(isPressed ? State::Pressed : State::Normal);
}

void WidgetButton::OnHover(bool over) {
  if (!isEnabled_) return;
  SetState(over ? State::Hover : State::Normal);
}

void WidgetButton::OnClick() {
  if (!isEnabled_ || !isActiveAndEnabled()) return;
  // Saved and put back, so an action that clicks another button finds `current` restored
  // afterwards.
  WidgetButton* previous = current;
  current = this;
  // An action may destroy this button, which ends the run.
  Ref<WidgetButton> self(this);
  auto actions = onClick;  // an action may change the list
  for (auto& action : actions) {
    if (!self) break;
    if (action) action();
  }
  current = previous;
}

}  // namespace engine
