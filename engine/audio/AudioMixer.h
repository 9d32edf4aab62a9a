#pragma once
// Moves the enabled audio sources of each world along once per frame. With no backend it is the
// null mixer, which only advances playback positions by frame time (what tests use); with a
// device backend (OpenAlDevice) the sources sound and follow what the device played.
#include <memory>
#include <vector>

namespace engine {

class AudioBackend;
class AudioSource;
class World;

class AudioMixer {
 public:
  static void Add(AudioSource* source);
  static void Remove(AudioSource* source);
  static std::vector<AudioSource*> Sources(const World* world);
  // The listener's master volume, 0 to 1.
  static float volume();
  static void SetVolume(float volume);
  static bool paused();
  static void SetPaused(bool paused);

  // The device sources play on; none: the null mixer. The volume and pause state carry over.
  static void SetBackend(std::shared_ptr<AudioBackend> backend);
  static const std::shared_ptr<AudioBackend>& backend();
  // Seconds of sound put out so far: the device's clock, or with the null mixer the time the
  // current world has run.
  static double OutputTime();
};

}  // namespace engine
