#pragma once
// Tells the headless client when the main job is over: the game has started ("game": the game
// object has been through a frame, so its start ran), and also every download has ended
// ("idle"), and every text asked for has shown in a log or script line; then it lingers for the
// given seconds of frames. Asked before each frame and also between frames.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

class GameProgress {
 public:
  GameProgress(std::string until, double linger, std::vector<std::string> untilPrinted = {});
  ~GameProgress();
  GameProgress(const GameProgress&) = delete;
  GameProgress& operator=(const GameProgress&) = delete;

  // The game object exists.
  static bool GameStarted(engine::World& world);
  static bool DownloadsEnded(engine::World& world);
  // True once the condition has held for `linger` seconds; never without a condition.
  bool Done(engine::World& world);

 private:
  bool GameRan(engine::World& world);

  struct Printed;
  std::string until_;
  double linger_;
  double metAt_ = -1;
  long long gameSeenAt_ = -1;  // the frame count when the game object was first seen
  std::shared_ptr<Printed> printed_;  // none when no text is waited for
  int listener_ = 0;
};
