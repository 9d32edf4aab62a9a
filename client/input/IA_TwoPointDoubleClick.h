/*
 * Sent on a second right release within the double-click window, with the cursor in both
 * positions.
 */
#pragma once
// A right double click.
#include <glm/glm.hpp>

#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_TwoPointDoubleClick : public InputAction {
 public:
  IA_TwoPointDoubleClick() : InputAction(InputActionID::IA_TWOPOINT_DOUBLECLICK) {}

  glm::vec2 pos0{0.0f};
  glm::vec2 pos1{0.0f};
};
