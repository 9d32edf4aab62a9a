#pragma once
// Records when it started; it has no per-frame behaviour.
#include <string_view>

#include "engine/core/Behaviour.h"

class FPS : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "FPS"; }
  bool IsA(std::string_view typeName) const override { return typeName == "FPS" || Behaviour::IsA(typeName); }

  double startTime() const { return startTime_; }  // real time since start-up when it started
  int frameCount() const { return frameCount_; }

 protected:
  void Start() override;

 private:
  double startTime_ = 0;
  int frameCount_ = 0;
};
