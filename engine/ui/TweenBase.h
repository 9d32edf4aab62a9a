#pragma once
// The base of the tweens: a factor that runs from 0 to 1 (forward) or 1 to 0 (reverse) over
// `duration` seconds of frame time after `delay` seconds, shaped by an easing method, once, in
// a loop or back and forth. A tween that plays once disables itself at the end and then runs
// its finished actions, which may play it again.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/AnimationOrTween.h"

namespace engine {

class TweenBase : public Behaviour {
 public:
  enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
  enum class Style { Once, Loop, PingPong };
  using Action = std::function<void()>;

  // The tween whose finished actions are running, or null.
  static TweenBase* current;

  std::string_view TypeName() const override { return "TweenBase"; }
  bool IsA(std::string_view typeName) const override { return typeName == "TweenBase" || Behaviour::IsA(typeName); }

  Method method = Method::Linear;
  Style style = Style::Once;
  float duration = 1.0f;  // seconds; 0 jumps to the end on the first frame
  float delay = 0.0f;     // seconds waited each time the tween is played or enabled
  bool ignoreTimeScale = true;
  int tweenGroup = 0;

  // Finished actions (style Once only). They run after the tween has disabled itself; the run
  // walks a copy, so an action may add, remove or replay.
  std::vector<Action> onFinished;
  void SetOnFinished(Action action);
  void AddOnFinished(Action action) { onFinished.push_back(std::move(action)); }

  float tweenFactor() const { return factor_; }
  void SetTweenFactor(float factor);
  AnimationOrTween::Direction direction() const {
    return amountSign_ < 0 ? AnimationOrTween::Direction::Reverse : AnimationOrTween::Direction::Forward;
  }
  // Factor change per second, signed by direction.
  float amountPerDelta() const;
  // Seconds of delay still to wait before the factor moves.
  float delayLeft() const { return delayPending_ ? delay : delayLeft_; }

  void Play(bool forward = true);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Toggle();
  // Back to the start of the current direction (0 forward, 1 reverse), sampled there.
  void ResetToBeginning();
  // Jumps to the end of the current direction and samples it.
  void Finish();

  // Applies the eased factor to what the tween animates.
  void Sample(float factor, bool isFinished);
  // The easing method applied to a linear factor.
  float Ease(float factor) const;

  void Update() override;

 protected:
  void OnEnable() override;
  // Sets the animated value for an eased factor.
  virtual void OnUpdate(float factor, bool isFinished) = 0;

 private:
  void Advance(float seconds);
  float factor_ = 0.0f;
  float amountSign_ = 1.0f;
  float delayLeft_ = 0.0f;
  // The delay is read at the first frame after a play or enable, so it may be set in between.
  bool delayPending_ = true;
};

}  // namespace engine
