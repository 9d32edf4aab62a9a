/*
 * Plays three scripted gestures, at 0.5, 1 and 2 seconds after the game is first seen started.
 * Frame runs at most one step per call; a step not yet due returns before step_ advances, so the
 * next call tries it again.
 */
#include "app/DemoInput.h"

#include "app/GameProgress.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/WidgetCamera.h"

DemoInput::DemoInput(engine::World& world, std::FILE* out)
    : source_(std::make_shared<engine::ScriptedInputSource>()), out_(out) {
  engine::Input::SetSource(source_);
  engine::Input::Attach(world);
}

void DemoInput::Frame(engine::World& world) {
  if (startedAt_ < 0) {
    if (!GameProgress::GameStarted(world)) return;
    startedAt_ = world.time().unscaledTime;
  }
  double t = world.time().unscaledTime - startedAt_;
  switch (step_) {
    case 0:
      if (t < 0.5) return;
      std::fprintf(out_, "[input] tap at (200, 300)\n");
      source_->TouchDown(0, {200, 300}).EndFrame().TouchUp(0).EndFrame();
      break;
    case 1:
      if (t < 1.0) return;
      std::fprintf(out_, "[input] drag from (200, 300) to (500, 300)\n");
      source_->TouchDown(0, {200, 300}).EndFrame();
      // Six moves of 50 take x from 250 to 500, the end named in the message.
      for (int i = 1; i <= 6; ++i) source_->TouchMove(0, {200 + 50 * i, 300}).EndFrame();
      source_->TouchUp(0).EndFrame();
      break;
    case 2:
      if (t < 2.0) return;
      std::fprintf(out_, "[input] click on PlayButton\n");
      engine::WidgetCamera::Click(world.Find("PlayButton"));
      break;
    default:
      return;
  }
  // Reached only after a gesture, so its line shows at once.
  std::fflush(out_);
  ++step_;
}
