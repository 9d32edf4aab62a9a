#pragma once
// Three fingers on the screen.
#include "client/input/InputAction.h"
#include "client/input/InputActionID.h"

class IA_ShowDebugTool : public InputAction {
 public:
  IA_ShowDebugTool() : InputAction(InputActionID::IA_THREE_CLICK) {}
};
