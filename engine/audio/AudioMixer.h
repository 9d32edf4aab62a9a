#pragma once
// Moves the enabled audio sources of each world along once per frame. This null mixer only
// advances playback positions; a device backend later mixes the samples as well.
#include <vector>

namespace engine {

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
};

}  // namespace engine
