#pragma once
// The receiver of recognised input actions; the recogniser calls it synchronously, once per
// action, in the order it produces them. A receiver that is an engine component is never
// called once it is destroyed.
#include <memory>

#include "client/input/InputAction.h"

class InputHandler {
 public:
  virtual ~InputHandler() = default;
  virtual void AddInputAction(std::shared_ptr<InputAction> action) = 0;
};
