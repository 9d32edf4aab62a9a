#pragma once
// The device's gyroscope as the frame's input reports it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct Gyroscope {
  bool enabled = false;
  glm::quat attitude{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 rotationRate{0.0f};  // radians per second around each axis
  glm::vec3 gravity{0.0f, -1.0f, 0.0f};
  glm::vec3 userAcceleration{0.0f};
  float updateInterval = 1.0f / 60.0f;
};

}  // namespace engine
