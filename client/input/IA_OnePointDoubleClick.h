#pragma once
// A second tap in quick succession, or a left double click.
#include <glm/glm.hpp>

#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_OnePointDoubleClick : public InputAction {
 public:
  IA_OnePointDoubleClick() : InputAction(InputActionID::IA_ONEPOINT_DOUBLECLICK) {}

  glm::vec2 pos{0.0f};
};
