#pragma once
// One step of a one-finger (or left-button) drag.
#include <glm/glm.hpp>

#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_OnePointDrag : public InputAction {
 public:
  IA_OnePointDrag() : InputAction(InputActionID::IA_ONEPOINT_DRAG) {}

  glm::vec2 pos{0.0f};
  glm::vec2 deltaPos{0.0f};
  float deltaTime = 0;
};
