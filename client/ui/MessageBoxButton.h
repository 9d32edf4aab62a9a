#pragma once
// One button of a message box: its label and sprite, and the action a click runs with the box.
// The action decides whether the box closes.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/AtlasSprite.h"

class MessageBox;

class MessageBoxButton : public engine::Behaviour, public engine::PointerHandler {
 public:
  using Action = std::function<void(MessageBox* box)>;

  std::string_view TypeName() const override { return "MessageBoxButton"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "MessageBoxButton" || engine::Behaviour::IsA(typeName);
  }

  engine::Ref<engine::TextLabel> label;
  engine::Ref<engine::AtlasSprite> sprite;
  engine::Ref<MessageBox> messageBox;
  Action action;

  void SetData(std::string text, Action newAction);
  // The label's text, or empty without a label.
  std::string text() const;
  // Runs the action with the box (when there is an action).
  void OnClick() override;
};
