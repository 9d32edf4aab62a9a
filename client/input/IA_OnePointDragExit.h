#pragma once
// The end of a one-finger (or left-button) drag.
#include <glm/glm.hpp>

#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_OnePointDragExit : public InputAction {
 public:
  IA_OnePointDragExit() : InputAction(InputActionID::IA_ONEPOINT_DRAG_EXIT) {}

  glm::vec2 pos{0.0f};
};
