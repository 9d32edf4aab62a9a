/*
 * Runs one modal box: waking connects the buttons and the mask to it, and starting launches the
 * countdown routine if one is due. The countdown field is shared state: StartTimer sets it, the
 * routine lowers it and Close clears it. The remaining methods read and press the box from code.
 */
#include "client/ui/MessageBox.h"

#include <cstdio>

#include "client/ui/UICommon.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/WidgetEvents.h"

void MessageBox::Awake() {
  // A button that already names a box keeps it.
  for (auto* b : {button1.Get(), button2.Get(), button3.Get()})
    if (b && !b->messageBox) b->messageBox = this;
  if (auto* m = mask.Get()) {
    // The click handler holds a Ref rather than a bare pointer because it can outlive the box.
    engine::Ref<MessageBox> self(this);
    engine::WidgetEvents::Get(m)->onClick = [self](engine::GameObject*) {
      if (auto* box = self.Get()) box->OnMaskClick();
    };
  }
}

void MessageBox::Start() {
  auto* label = timerLabel.Get();
  if (countdown <= 0 || !label) return;
  label->gameObject()->SetActive(true);
  StartCoroutine(RunCountdown());
}

engine::Routine MessageBox::RunCountdown() {
  // Shows the value before lowering it: 3 displays 3, 2, 1 for a second each, then the label is
  // hidden without showing zero. The label is fetched again each round, as it may vanish during
  // the wait.
  while (countdown > 0) {
    if (auto* label = timerLabel.Get()) label->SetText(FormatCountdown(countdown));
    countdown -= 1;
    co_await engine::Seconds{1};
  }
  if (auto* label = timerLabel.Get()) label->gameObject()->SetActive(false);
}

std::string MessageBox::FormatCountdown(int seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  // Example: 3725 gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05". Hours are
  // not wrapped at 24.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

void MessageBox::Close() {
  // Lets a routine that is still waiting leave its loop at the next check.
  countdown = 0;
  UICommon::RemoveMessageBox(this);
  if (gameObject()) gameObject()->world().Destroy(gameObject());
}

// Sets the number only; a running routine picks it up at its next tick.
void MessageBox::StartTimer(int seconds) { countdown = seconds; }

void MessageBox::OnMaskClick() {
  if (outSideClosed) Close();
}

MessageBoxButton* MessageBox::Button(int number) const {
  switch (number) {
    case 1: return button1.Get();
    case 2: return button2.Get();
    default: return nullptr;
  }
}

std::string MessageBox::text() const {
  auto* label = titleLabel.Get();
  return label ? label->text() : std::string();
}

std::vector<std::string> MessageBox::buttonLabels() const {
  std::vector<std::string> labels;
  // Hidden buttons leave no gap: if just button 2 shows, its label comes first, yet PressButton
  // still expects 2.
  for (int n = 1; n <= 2; ++n)
    if (auto* b = Button(n); b && b->gameObject()->activeInHierarchy()) labels.push_back(b->text());
  return labels;
}

bool MessageBox::PressButton(int number) {
  MessageBoxButton* b = Button(number);
  if (!b || IsDestroyed() || !b->gameObject()->activeInHierarchy()) return false;
  engine::WidgetCamera::Click(b->gameObject());
  return true;
}

bool MessageBox::IsOpen() const {
  for (MessageBox* box : UICommon::openBoxes())
    if (box == this) return true;
  return false;
}
