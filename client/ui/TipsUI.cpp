/*
 * Shows a random tip at the start, then adds up frame times and picks a different tip once the
 * interval has passed. Nothing changes until Start has run.
 */
#include "client/ui/TipsUI.h"

#include <string>

#include "client/text/LocalizationManager.h"
#include "client/util/MathUtils.h"
#include "engine/core/World.h"

void TipsUI::Start() {
  current_ = MathUtils::Random(1, 5);  // 1 .. 4
  Show(current_);
  if (auto* label = gameTips.Get()) label->SetEnabled(true);
  elapsed_ = 0;
  running_ = true;
}

void TipsUI::LateUpdate() {
  if (!running_) return;
  elapsed_ += static_cast<float>(world()->time().deltaTime);
  if (elapsed_ <= kTipInterval) return;
  elapsed_ = 0;
  int next = MathUtils::Random(1, 4);  // 1 .. 3
  // Steps past the tip on show: with 2 showing, draws of 1, 2, 3 give 1, 3, 3.
  if (next == current_) next += 1;
  if (next > kMaxTipNumber) next = 1;
  current_ = next;
  Show(current_);
}

void TipsUI::Show(int number) {
  if (auto* label = gameTips.Get()) label->SetText(LocalizationManager::GetString(kTipKeyPrefix + std::to_string(number)));
}
