/*
 * Sets a button's label and action together, and on a click runs the action before telling
 * UICommon about the press.
 */
#include "client/ui/MessageBoxButton.h"

#include "client/ui/MessageBox.h"
#include "client/ui/UICommon.h"

void MessageBoxButton::SetData(std::string text, Action newAction) {
  if (auto* l = label.Get()) l->SetText(std::move(text));
  action = std::move(newAction);
}

std::string MessageBoxButton::text() const {
  auto* l = label.Get();
  return l ? l->text() : std::string();
}

void MessageBoxButton::OnClick() {
  if (!action) return;
  auto run = action;  // the action may replace this button's action or destroy the box
  // Copied to a local because the action may destroy this button; no member is read after it runs.
  engine::Ref<MessageBox> box = messageBox;
  run(box.Get());
  UICommon::NotifyPressed(box.Get());
}
