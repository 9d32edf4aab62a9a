#pragma once
// One raw happening from an input device; the frame's input is built from a frame's events.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/input/KeyCode.h"

namespace engine {

struct InputEvent {
  enum class Kind {
    TouchDown,    // finger, position, tapCount (0: counted by the input)
    TouchMove,    // finger, position
    TouchUp,      // finger, position (unless hasPosition is false)
    TouchCancel,  // finger
    MouseMove,    // position
    MouseDown,    // button
    MouseUp,      // button
    Scroll,       // value
    KeyDown,      // key
    KeyUp,        // key
    Gyro,         // attitude, rotationRate, gravity, acceleration
  };

  Kind kind = Kind::MouseMove;
  int finger = 0;
  int button = 0;
  KeyCode key = KeyCode::None;
  int tapCount = 0;
  float value = 0;
  glm::vec2 position{0.0f};
  bool hasPosition = true;
  glm::quat attitude{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 rotationRate{0.0f};
  glm::vec3 gravity{0.0f, -1.0f, 0.0f};
  glm::vec3 acceleration{0.0f};
};

}  // namespace engine
