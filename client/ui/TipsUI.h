#pragma once
// A loading-screen label that shows a localised game tip ("gameTips_1" .. "gameTips_4") and
// changes it every 5 seconds, never showing the same tip twice in a row.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"

class TipsUI : public engine::Behaviour {
 public:
  static constexpr float kTipInterval = 5.0f;
  static constexpr int kMaxTipNumber = 5;
  static constexpr const char* kTipKeyPrefix = "gameTips_";

  std::string_view TypeName() const override { return "TipsUI"; }
  bool IsA(std::string_view typeName) const override { return typeName == "TipsUI" || engine::Behaviour::IsA(typeName); }

  engine::Ref<engine::TextLabel> gameTips;

  int currentTip() const { return current_; }
  bool running() const { return running_; }
  float elapsed() const { return elapsed_; }

  void Start() override;
  void LateUpdate() override;

 private:
  void Show(int number);
  int current_ = 1;
  float elapsed_ = 0;
  bool running_ = false;
};
