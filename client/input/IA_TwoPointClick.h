/*
 * Carries two positions like the other two-point actions; the mouse recogniser sets both to the
 * cursor.
 */
#pragma once
// A right click.
#include <glm/glm.hpp>

#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_TwoPointClick : public InputAction {
 public:
  IA_TwoPointClick() : InputAction(InputActionID::IA_TWOPOINT_CLICK) {}

  glm::vec2 pos0{0.0f};
  glm::vec2 pos1{0.0f};
};
