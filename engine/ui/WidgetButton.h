#pragma once
// A clickable object: runs its click actions when the UI camera reports a click on it, or when
// `Press` is called (tests, headless programs, keyboard shortcuts). While pressed or hovered it
// tints its target widget.
#include <functional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Widget;

class WidgetButton : public Behaviour, public PointerHandler {
 public:
  enum class State { Normal, Hover, Pressed, Disabled };
  using Action = std::function<void()>;

  // The button whose click actions are running, or null.
  static WidgetButton* current;

  std::string_view TypeName() const override { return "WidgetButton"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "WidgetButton" || Behaviour::IsA(typeName);
  }

  // Click actions, run in order; an action may change the list (the run walks a copy).
  std::vector<Action> onClick;
  void AddOnClick(Action action) { onClick.push_back(std::move(action)); }

  // A disabled button ignores clicks and shows the disabled colour.
  bool isEnabled() const { return isEnabled_; }
  void SetIsEnabled(bool enabled);
  State state() const { return state_; }

  // The widget tinted by state (default: the first widget on the object).
  Widget* tweenTarget() const;
  void SetTweenTarget(Widget* widget);
  glm::vec4 defaultColor{1.0f};
  glm::vec4 hover{225 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1.0f};
  glm::vec4 pressed{183 / 255.0f, 163 / 255.0f, 123 / 255.0f, 1.0f};
  glm::vec4 disabledColor{0.5f, 0.5f, 0.5f, 1.0f};

  // A full press and release: what a tap on the button does. False when the button ignored it.
  bool Press();

  void OnPress(bool isPressed) override;
  void OnHover(bool over) override;
  void OnClick() override;

 protected:
  void Start() override;
  void OnDisable() override;

 private:
  void SetState(State state);
  Ref<Widget> tweenTarget_;
  State state_ = State::Normal;
  bool isEnabled_ = true;
  bool defaultTaken_ = false;
};

}  // namespace engine
