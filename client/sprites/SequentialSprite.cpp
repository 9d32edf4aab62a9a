/*
 * Turns elapsed time into frame changes. Update gathers time as a phase measured in frames, Step
 * moves the index by one in the current direction, and EndPass decides at either end whether
 * another pass follows or the run stops and the finish handler is called. Show ignores an index
 * outside the frame list, so an empty list is harmless.
 */
#include "client/sprites/SequentialSprite.h"

#include <cmath>

#include "client/util/Logger.h"
#include "client/util/MathUtils.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace HelpLuaCommon::Sprites {

void SequentialSprite::RegisterComponentType() {
  engine::ComponentRegistry::Instance().Register<SequentialSprite>("SequentialSprite");
}

void SequentialSprite::Initiate(const std::vector<std::string>& names) {
  frames_ = ImageRes::Get(names);
  Restart();
}

void SequentialSprite::Restart() {
  frameIndex_ = 0;
  Show(0);
  isAnimating_ = false;
  phase_ = 0;
}

void SequentialSprite::Play() {
  phase_ = 0;
  passesPlayed_ = 0;
  reverse_ = false;
  isAnimating_ = true;
}

void SequentialSprite::RandomPlay() {
  if (!frames_.empty()) {
    const int32_t index = MathUtils::Random(static_cast<int>(frames_.size()));
    if (index != frameIndex_) {
      frameIndex_ = index;
      Show(index);
    }
  }
  // Play leaves the index alone, so the run starts from the random frame.
  Play();
}

void SequentialSprite::Resume() {
  // Equal counts mark a finished or stopped run, which stays halted. This holds for a loop too:
  // Stop sets passesPlayed_ to -1, the loop's total.
  if (passesPlayed_ != totalCount_) isAnimating_ = true;
}

void SequentialSprite::Stop() {
  isAnimating_ = false;
  passesPlayed_ = totalCount_;
}

void SequentialSprite::SetFrame(int32_t index) {
  if (index == frameIndex_) return;
  frameIndex_ = index;
  Show(index);
}

void SequentialSprite::SetFrameDuration(float seconds) {
  // The negated comparison also catches NaN, for which every ordered comparison is false.
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    Logger::LogError("FrameDuration must be a positive number of seconds, not " + std::to_string(seconds));
    return;
  }
  frameRate_ = 1.0f / seconds;
}

void SequentialSprite::Show(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(frames_.size())) return;
  if (frames_[static_cast<size_t>(index)]) SetRes(frames_[static_cast<size_t>(index)]);
  else SetRes(std::shared_ptr<ImageRes>());  // an unknown frame name: "Null res!", and the image stays
}

void SequentialSprite::Update() {
  if (!isAnimating_) return;
  phase_ += static_cast<float>(engine::Time::deltaTime()) * frameRate_;
  if (phase_ >= 1) {
    // Only the fraction is kept, so a long frame skips no images: from phase 0, 0.25 s at rate 10
    // gives 2.5, which makes one step and leaves 0.5.
    phase_ -= std::floor(phase_);
    Step();
  }
}

void SequentialSprite::Step() {
  const int32_t count = static_cast<int32_t>(frames_.size());
  if (reverse_) {
    if (--frameIndex_ < 0) EndPass();
  } else {
    if (++frameIndex_ >= count) EndPass();
  }
  if (IsDestroyed()) return;  // the finish handler destroyed this sprite
  if (isAnimating_) Show(frameIndex_);
}

void SequentialSprite::EndPass() {
  ++passesPlayed_;
  if (totalCount_ == -1 || passesPlayed_ < totalCount_) {
    if (pingPong_) reverse_ = !reverse_;
    // A turn starts on the end frame again: with four frames, ping-pong shows 0 1 2 3 3 2 1 0 0 1.
    frameIndex_ = reverse_ ? static_cast<int32_t>(frames_.size()) - 1 : 0;
    return;
  }
  passesPlayed_ = totalCount_;
  isAnimating_ = false;
  if (!finishHandler) return;
  // The handler runs from a copy: it may assign a new handler or destroy this sprite.
  FinishHandler handler = finishHandler;
  // Taken before the call, because afterwards this may no longer exist; the member is touched only
  // if the handle still resolves to this object.
  const engine::Handle self = GetHandle();
  handler();
  if (engine::Object::Resolve(self) == this) finishHandler = nullptr;
}

}  // namespace HelpLuaCommon::Sprites
