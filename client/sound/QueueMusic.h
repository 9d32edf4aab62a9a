#pragma once
// Background music: a list of track names played one after another in a ring, `interval` seconds
// apart, the previous track faded out when the list changes. Each track is a one-shot sound of
// the sound manager at its BkVolumn; the sequencing routine runs on the manager.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"

namespace HelpLuaCommon::Sound {

class SoundManager;

class QueueMusic {
 public:
  explicit QueueMusic(SoundManager& manager);

  // Plays the list (nothing changes when it equals the stored one); with `start` false the list
  // is stored paused.
  void Play(std::vector<std::string> names, float interval, bool shuffle, bool start);
  void Stop();
  void Pause();
  void Resume();
  std::optional<std::string> GetActiveName() const;

  const std::optional<std::vector<std::string>>& names() const { return names_; }
  bool running() const { return routine_.IsRunning(); }
  // The shuffle's coin, seeded from the system unless a test fixes it.
  void SeedShuffle(uint64_t seed) { random_.seed(seed); }

 private:
  engine::Routine FadeOutStart(std::optional<std::string> previous);

  SoundManager& manager_;
  std::optional<std::vector<std::string>> names_;
  float interval_ = 0;
  int activeIndex_ = -1;
  engine::Coroutine routine_;
  std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace HelpLuaCommon::Sound
