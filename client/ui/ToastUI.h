#pragma once
// A short-lived notice made from the toast template: it scales in with the template's tween,
// stays 1.5 seconds, scales out and destroys itself.
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/ScaleTween.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/TextLabel.h"

class ToastUI : public engine::Behaviour {
 public:
  static constexpr float kStaySeconds = 1.5f;

  std::string_view TypeName() const override { return "ToastUI"; }
  bool IsA(std::string_view typeName) const override { return typeName == "ToastUI" || engine::Behaviour::IsA(typeName); }

  engine::Ref<engine::WidgetCamera> uiCamera;
  engine::Ref<engine::TextLabel> label;
  engine::Ref<engine::ScaleTween> tweenScale;

  void SetText(std::string text);
  std::string text() const;
  // Starts the disappearing animation; the toast is destroyed when it ends.
  void TweenReverse();

 protected:
  void Awake() override;

 private:
  bool reversing_ = false;
};
