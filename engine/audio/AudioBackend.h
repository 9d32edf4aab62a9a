#pragma once
// What a sound device must provide behind the mixer. Once per frame, after the frame's updates,
// the mixer hands it a world's enabled sources; it brings a voice of its own in line with each
// source that plays (clip, volume, pitch, loop, mute, position, pause) and writes back how far
// the sound really got, or that it ended. Without a backend the mixer is the null one.
#include <vector>

namespace engine {

class AudioSource;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // `seconds`: the frame's unscaled time, for sources the device cannot voice.
  virtual void Update(const std::vector<AudioSource*>& sources, double seconds) = 0;
  // The source left the mixer (disabled or destroyed): its voice stops and is given back.
  virtual void Release(const AudioSource& source) = 0;
  // The listener's master volume, 0 to 1.
  virtual void SetVolume(float volume) = 0;
  virtual void SetPaused(bool paused) = 0;
  // Seconds of sound the device has put out since it opened.
  virtual double OutputTime() const = 0;
};

}  // namespace engine
