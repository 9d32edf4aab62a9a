#pragma once
// A finger (or the left button) going down.
#include <glm/glm.hpp>

#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_OnePointPress : public InputAction {
 public:
  IA_OnePointPress() : InputAction(InputActionID::IA_ONEPOINT_PRESS) {}

  glm::vec2 pos{0.0f};
};
