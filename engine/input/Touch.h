#pragma once
// One finger on the screen as the frame's input reports it. Positions are screen pixels with
// the origin at the bottom-left corner, y growing upwards.
#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};  // movement since the last frame
  float deltaTime = 0;            // seconds since the touch last changed
  int tapCount = 1;               // taps in quick succession at about the same place
};

}  // namespace engine
