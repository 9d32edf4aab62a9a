#pragma once
// Tells the headless client when the main job is over: the game has started ("game"), and
// also every download has ended ("idle"); then it lingers for the given seconds of frames.
#include <string>

namespace engine {
class World;
}

class GameProgress {
 public:
  GameProgress(std::string until, double linger) : until_(std::move(until)), linger_(linger) {}

  static bool GameStarted(engine::World& world);
  static bool DownloadsEnded(engine::World& world);
  // True once the condition has held for `linger` seconds; never without a condition.
  bool Done(engine::World& world);

 private:
  std::string until_;
  double linger_;
  double metAt_ = -1;
};
