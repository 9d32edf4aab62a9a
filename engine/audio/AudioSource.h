#pragma once
// Plays a clip: volume, pitch, loop, mute; Play, Pause, UnPause, Stop; the playback position
// in seconds. The mixer moves playing sources on every frame: the null mixer by the frame's
// unscaled time, a device as far as it has really played them.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  std::string_view TypeName() const override { return "AudioSource"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "AudioSource" || Behaviour::IsA(typeName);
  }

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A new clip stops playback and rewinds.
  void SetClip(std::shared_ptr<AudioClip> clip);
  float volume() const { return volume_; }
  void SetVolume(float v);
  float pitch() const { return pitch_; }
  void SetPitch(float p) { pitch_ = p; }
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  // Playing (not paused, not stopped, not ended). A clip still loading counts as playing and
  // starts sounding once loaded.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  float time() const { return time_; }
  void SetTime(float seconds);

  void Play();
  void Stop();
  void Pause();
  void UnPause();

  // Moves playback on by the given real seconds; called by the null mixer.
  void Advance(double seconds);

  // Moves on with every Play, Stop, SetTime and new clip: a device restarts its voice when it moved.
  uint32_t playCount() const { return playCount_; }
  // What the device played: the position, or the end of the sound (not looping).
  void SetDeviceTime(float seconds) { time_ = seconds; }
  void DeviceEnded() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool pendingPlayOnAwake_ = true;
  float time_ = 0;
  uint32_t playCount_ = 0;
};

}  // namespace engine
