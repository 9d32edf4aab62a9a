#pragma once
// The end of a two-finger (or right-button) drag.
#include <glm/glm.hpp>

#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_TwoPointDragExit : public InputAction {
 public:
  IA_TwoPointDragExit() : InputAction(InputActionID::IA_TWOPOINT_DRAG_EXIT) {}

  glm::vec2 pos0{0.0f};
  glm::vec2 pos1{0.0f};
};
