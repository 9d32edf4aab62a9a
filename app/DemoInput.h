#pragma once
// Plays a few gestures once the game has started, so that a headless run shows the scripts
// answering input: a tap, a drag across the screen, and a click on the game's "PlayButton".
#include <cstdio>
#include <memory>

namespace engine {
class World;
class ScriptedInputSource;
}  // namespace engine

class DemoInput {
 public:
  DemoInput(engine::World& world, std::FILE* out);
  // Before each frame: queues the next scripted input when its time has come.
  void Frame(engine::World& world);

 private:
  std::shared_ptr<engine::ScriptedInputSource> source_;
  std::FILE* out_;
  double startedAt_ = -1;
  int step_ = 0;
};
