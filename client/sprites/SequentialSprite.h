#pragma once
// A sprite that plays a flip-book: frames shown one after another at a fixed rate, forwards or
// backwards, once, a number of passes or endlessly, optionally turning at each end, with a
// one-shot handler when the run ends. At most one frame step per engine frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/sprites/MySprite.h"

namespace HelpLuaCommon::Sprites {

class SequentialSprite : public MySprite {
 public:
  using FinishHandler = std::function<void()>;
  using Frames = std::vector<std::shared_ptr<ImageRes>>;

  std::string_view TypeName() const override { return "SequentialSprite"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "SequentialSprite" || MySprite::IsA(typeName);
  }
  static void RegisterComponentType();

  FinishHandler finishHandler;

  // --- script-visible ---
  void Initiate(const std::vector<std::string>& names);
  void Play();
  void RandomPlay();
  void Resume();
  void Pause() { isAnimating_ = false; }
  void Stop();
  void SetFrame(int32_t index);
  float FrameDuration() const { return 1.0f / frameRate_; }
  // A duration that is not a positive finite number is refused (it would freeze the run).
  void SetFrameDuration(float seconds);
  bool PingPong() const { return pingPong_; }
  void SetPingPong(bool on) { pingPong_ = on; }
  bool Revert() const { return reverse_; }
  void SetRevert(bool on) { reverse_ = on; }
  bool Loop() const { return totalCount_ == -1; }
  void SetLoop(bool on) { totalCount_ = on ? -1 : 1; }
  int32_t TotalCount() const { return totalCount_; }
  void SetTotalCount(int32_t count) { totalCount_ = count; }
  bool IsAnimating() const { return isAnimating_; }
  bool IsStoped() const { return passesPlayed_ == totalCount_; }

  // --- what the frame-set companion and tests use ---
  const Frames& frames() const { return frames_; }
  void SetFrames(Frames frames) { frames_ = std::move(frames); }
  // frameIndex = 0 with frame 0 shown, not animating, phase 0.
  void Restart();
  int32_t frameIndex() const { return frameIndex_; }
  float phase() const { return phase_; }
  int32_t passesPlayed() const { return passesPlayed_; }

  void Update() override;

 private:
  void Show(int32_t index);
  void Step();
  void EndPass();

  bool isAnimating_ = false;
  int32_t frameIndex_ = -1;
  float frameRate_ = 10;
  float phase_ = 0;
  int32_t passesPlayed_ = 0;
  bool reverse_ = false;
  bool pingPong_ = false;
  int32_t totalCount_ = 1;
  Frames frames_;
};

}  // namespace HelpLuaCommon::Sprites
