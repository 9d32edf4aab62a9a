/*
 * Queues scripted input events in a deque of frames and hands out one frame per poll. The builders
 * each fill an InputEvent and pass it to Event, which appends it to the newest frame; EndFrame
 * closes that frame and Poll removes the oldest. The open_ flag has to stay in step with frames_,
 * since it decides whether an event joins the last frame or starts another.
 */
#include "engine/input/ScriptedInputSource.h"

namespace engine {

// A frame is created only when its first event arrives, so nothing is pending right after EndFrame
// and a Poll.
std::vector<InputEvent>& ScriptedInputSource::Open() {
  if (!open_ || frames_.empty()) {
    frames_.emplace_back();
    open_ = true;
  }
  return frames_.back();
}

ScriptedInputSource& ScriptedInputSource::Event(const InputEvent& event) {
  Open().push_back(event);
  return *this;
}

ScriptedInputSource& ScriptedInputSource::TouchDown(int finger, glm::vec2 position, int tapCount) {
  InputEvent e;
  e.kind = InputEvent::Kind::TouchDown;
  e.finger = finger;
  e.position = position;
  e.tapCount = tapCount;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::TouchMove(int finger, glm::vec2 position) {
  InputEvent e;
  e.kind = InputEvent::Kind::TouchMove;
  e.finger = finger;
  e.position = position;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::TouchUp(int finger, glm::vec2 position) {
  InputEvent e;
  e.kind = InputEvent::Kind::TouchUp;
  e.finger = finger;
  e.position = position;
  return Event(e);
}

// The position keeps its zero default here, so a reader must check hasPosition before using it.
ScriptedInputSource& ScriptedInputSource::TouchUp(int finger) {
  InputEvent e;
  e.kind = InputEvent::Kind::TouchUp;
  e.finger = finger;
  e.hasPosition = false;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::TouchCancel(int finger) {
  InputEvent e;
  e.kind = InputEvent::Kind::TouchCancel;
  e.finger = finger;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::MouseMove(glm::vec2 position) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseMove;
  e.position = position;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::MouseDown(int button) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseDown;
  e.button = button;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::MouseUp(int button) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseUp;
  e.button = button;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::Scroll(float amount) {
  InputEvent e;
  e.kind = InputEvent::Kind::Scroll;
  e.value = amount;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::KeyDown(KeyCode key) {
  InputEvent e;
  e.kind = InputEvent::Kind::KeyDown;
  e.key = key;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::KeyUp(KeyCode key) {
  InputEvent e;
  e.kind = InputEvent::Kind::KeyUp;
  e.key = key;
  return Event(e);
}

ScriptedInputSource& ScriptedInputSource::Gyro(glm::quat attitude, glm::vec3 rotationRate, glm::vec3 gravity,
                                               glm::vec3 acceleration) {
  InputEvent e;
  e.kind = InputEvent::Kind::Gyro;
  e.attitude = attitude;
  e.rotationRate = rotationRate;
  e.gravity = gravity;
  e.acceleration = acceleration;
  return Event(e);
}

// TouchDown, EndFrame, EndFrame queues two frames: one with the touch, one empty.
ScriptedInputSource& ScriptedInputSource::EndFrame() {
  if (!open_) frames_.emplace_back();  // an idle frame
  open_ = false;
  return *this;
}

size_t ScriptedInputSource::PendingFrames() const { return frames_.size(); }

std::vector<InputEvent> ScriptedInputSource::Poll() {
  if (frames_.empty()) return {};
  std::vector<InputEvent> frame = std::move(frames_.front());
  frames_.pop_front();
  // The frame just taken may have been the open one. With the flag left set, an EndFrame right
  // after would only clear it and queue no idle frame.
  if (frames_.empty()) open_ = false;
  return frame;
}

}  // namespace engine
