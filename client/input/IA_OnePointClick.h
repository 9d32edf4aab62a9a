#pragma once
// A tap, or a left click, that did not move far.
#include <glm/glm.hpp>

#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_OnePointClick : public InputAction {
 public:
  IA_OnePointClick() : InputAction(InputActionID::IA_ONEPOINT_CLICK) {}

  glm::vec2 pos{0.0f};
};
