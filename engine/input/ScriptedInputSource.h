#pragma once
// An input source driven by a script of frames: each call queues an event for the frame being
// scripted; EndFrame moves on to the next one. Each frame's start takes the oldest scripted
// frame, so a test can queue several frames ahead, or queue one frame before each Step.
#include <deque>
#include <vector>

#include "engine/input/InputSource.h"

namespace engine {

class ScriptedInputSource : public InputSource {
 public:
  // tapCount 0 lets the input count taps; another value is reported as it is.
  ScriptedInputSource& TouchDown(int finger, glm::vec2 position, int tapCount = 0);
  ScriptedInputSource& TouchMove(int finger, glm::vec2 position);
  ScriptedInputSource& TouchUp(int finger, glm::vec2 position);
  ScriptedInputSource& TouchUp(int finger);  // where it last was
  ScriptedInputSource& TouchCancel(int finger);
  ScriptedInputSource& MouseMove(glm::vec2 position);
  ScriptedInputSource& MouseDown(int button);
  ScriptedInputSource& MouseUp(int button);
  ScriptedInputSource& Scroll(float amount);
  ScriptedInputSource& KeyDown(KeyCode key);
  ScriptedInputSource& KeyUp(KeyCode key);
  ScriptedInputSource& Gyro(glm::quat attitude, glm::vec3 rotationRate, glm::vec3 gravity, glm::vec3 acceleration);
  ScriptedInputSource& Event(const InputEvent& event);
  // Closes the frame being scripted; the next calls go to the frame after it.
  ScriptedInputSource& EndFrame();
  // Scripted frames not yet taken (the open one included when it has events).
  size_t PendingFrames() const;

  std::vector<InputEvent> Poll() override;

 private:
  std::vector<InputEvent>& Open();
  std::deque<std::vector<InputEvent>> frames_;
  bool open_ = false;  // whether frames_.back() still takes events
};

}  // namespace engine
