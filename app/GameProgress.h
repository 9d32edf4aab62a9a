#pragma once
// Tells the headless client when the main job is over: the game has started ("game"), and
// also every download has ended ("idle"), and every text asked for has shown in a log or script
// line; then it lingers for the given seconds of frames.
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

  static bool GameStarted(engine::World& world);
  static bool DownloadsEnded(engine::World& world);
  // True once the condition has held for `linger` seconds; never without a condition.
  bool Done(engine::World& world);

 private:
  struct Printed;
  std::string until_;
  double linger_;
  double metAt_ = -1;
  std::shared_ptr<Printed> printed_;  // none when no text is waited for
  int listener_ = 0;
};
