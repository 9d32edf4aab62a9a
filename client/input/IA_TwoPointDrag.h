#pragma once
// One step of a two-finger (or right-button) drag.
#include <glm/glm.hpp>

#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_TwoPointDrag : public InputAction {
 public:
  IA_TwoPointDrag() : InputAction(InputActionID::IA_TWOPOINT_DRAG) {}

  glm::vec2 pos0{0.0f};
  glm::vec2 pos1{0.0f};
  glm::vec2 deltaPos0{0.0f};
  glm::vec2 deltaPos1{0.0f};
  float deltaTime0 = 0;
  float deltaTime1 = 0;
};
