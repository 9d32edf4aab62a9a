/*
 * Moves a linear factor between 0 and 1 as time passes and hands its eased value to OnUpdate.
 * Update picks scaled or unscaled time; Advance uses up the delay, moves the factor by
 * amountPerDelta, then wraps, reverses or ends it by style. The sign in amountSign_ carries the
 * direction, and factor_ itself stays linear, with easing applied in Sample.
 */
#include "engine/ui/TweenBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

TweenBase* TweenBase::current = nullptr;

namespace {

// Four parabolas that meet at height 1: 7.5625 is 2.75 squared, so the first reaches 1 at f = 1 /
// 2.75, where the second starts from 0.25 + 0.75.
float BounceOut(float f) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (f < 1 / d) return n * f * f;
  if (f < 2 / d) {
    f -= 1.5f / d;
    return n * f * f + 0.75f;
  }
  if (f < 2.5f / d) {
    f -= 2.25f / d;
    return n * f * f + 0.9375f;
  }
  f -= 2.625f / d;
  return n * f * f + 0.984375f;
}

}  // namespace

void TweenBase::SetOnFinished(Action action) {
  onFinished.clear();
  if (action) onFinished.push_back(std::move(action));
}

float TweenBase::amountPerDelta() const {
  // A zero duration gives 1000 per second, so a 0.016 s frame moves the factor by 16, well past
  // the end.
  float rate = duration > 0 ? 1.0f / duration : 1000.0f;
  return rate * amountSign_;
}

void TweenBase::SetTweenFactor(float factor) {
  factor_ = std::clamp(factor, 0.0f, 1.0f);
  Sample(factor_, false);
}

void TweenBase::OnEnable() { delayPending_ = true; }

void TweenBase::Play(bool forward) {
  // The factor is left where it stands, so a tween turned round at 0.3 runs back from 0.3.
  amountSign_ = forward ? 1.0f : -1.0f;
  delayPending_ = true;
  SetEnabled(true);
}

void TweenBase::Toggle() { Play(amountSign_ < 0); }

void TweenBase::ResetToBeginning() {
  factor_ = amountSign_ < 0 ? 1.0f : 0.0f;
  delayPending_ = true;
  Sample(factor_, false);
}

void TweenBase::Finish() {
  factor_ = amountSign_ < 0 ? 0.0f : 1.0f;
  delayLeft_ = 0;
  delayPending_ = false;
  Sample(factor_, true);
}

float TweenBase::Ease(float f) const {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (method) {
    case Method::Linear: return f;
    case Method::EaseIn: return 1.0f - std::cos(0.5f * pi * f);
    case Method::EaseOut: return std::sin(0.5f * pi * f);
    case Method::EaseInOut: return f - std::sin(2.0f * pi * f) / (2.0f * pi);
    case Method::BounceIn: return 1.0f - BounceOut(1.0f - f);
    case Method::BounceOut: return BounceOut(f);
  }
  return f;
}

void TweenBase::Sample(float factor, bool isFinished) { OnUpdate(Ease(std::clamp(factor, 0.0f, 1.0f)), isFinished); }

void TweenBase::Update() {
  World* w = world();
  if (!w) return;
  const TimeState& t = w->time();
  Advance(static_cast<float>(ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime));
}

void TweenBase::Advance(float seconds) {
  if (delayPending_) {
    delayLeft_ = delay;
    delayPending_ = false;
  }
  if (delayLeft_ > 0) {
    // With 0.1 s left and a 0.25 s frame this gives -0.15, so 0.15 s goes to the factor.
    delayLeft_ -= seconds;
    if (delayLeft_ > 0) return;
    // The part of this frame after the delay still moves the tween.
    seconds = -delayLeft_;
    delayLeft_ = 0;
  }
  factor_ += amountPerDelta() * seconds;

  if (style == Style::Loop) {
    // 1.25 wraps to 0.25, and -0.25 to 0.75.
    if (factor_ > 1.0f || factor_ < 0.0f) factor_ -= std::floor(factor_);
    Sample(factor_, false);
    return;
  }
  if (style == Style::PingPong) {
    if (factor_ > 1.0f) {
      // The overshoot is mirrored: 1.25 becomes 0.75, now moving down.
      factor_ = 1.0f - (factor_ - std::floor(factor_));
      amountSign_ = -amountSign_;
    } else if (factor_ < 0.0f) {
      factor_ = -factor_;
      factor_ -= std::floor(factor_);
      amountSign_ = -amountSign_;
    }
    Sample(factor_, false);
    return;
  }

  bool done = duration <= 0 || factor_ >= 1.0f || factor_ <= 0.0f;
  if (!done) {
    Sample(factor_, false);
    return;
  }
  factor_ = std::clamp(factor_, 0.0f, 1.0f);
  Sample(factor_, true);
  // Disabled before the actions run, since disabling afterwards would undo a Play made by one of
  // them.
  SetEnabled(false);
  Ref<TweenBase> self(this);
  TweenBase* previous = current;
  current = this;
  auto actions = onFinished;  // an action may replay the tween or change the list
  for (auto& action : actions) {
    if (!self) break;
    if (action) action();
  }
  current = previous;
}

}  // namespace engine
