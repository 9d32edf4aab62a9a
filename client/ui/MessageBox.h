#pragma once
// A modal message box made from the box template: the message, up to two buttons, an optional
// countdown shown as hh:mm:ss, and a UI camera whose drawing order stacks it above older boxes.
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/MessageBoxButton.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/TextLabel.h"

class MessageBox : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "MessageBox"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "MessageBox" || engine::Behaviour::IsA(typeName);
  }

  engine::Ref<engine::TextLabel> titleLabel;  // the message
  engine::Ref<engine::TextLabel> timerLabel;  // the countdown
  engine::Ref<MessageBoxButton> button1;
  engine::Ref<MessageBoxButton> button2;
  engine::Ref<MessageBoxButton> button3;  // kept for templates that have one; not used
  engine::Ref<engine::WidgetCamera> uiCamera;
  // The full-screen mask behind the box; a click on it is a click outside the box.
  engine::Ref<engine::GameObject> mask;
  // A click outside the box closes it.
  bool outSideClosed = false;
  // Seconds left on the countdown.
  int countdown = 0;

  // Closes this box and every box opened after it.
  void Close();
  void StartTimer(int seconds);
  void OnMaskClick();

  // For programs without a pointer: the message, the labels of the buttons that are shown
  // (button 1 first), and a press of button 1 or 2. PressButton is false when that button is
  // not shown.
  std::string text() const;
  std::vector<std::string> buttonLabels() const;
  bool PressButton(int number);
  bool IsOpen() const;

  // "hh:mm:ss" of a number of seconds.
  static std::string FormatCountdown(int seconds);

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Routine RunCountdown();
  MessageBoxButton* Button(int number) const;
};
