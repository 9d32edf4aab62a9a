#pragma once
// A recognised input action. Subclasses add their positions, deltas and times; `id` tells which
// one a record is (an InputActionID value). Positions are screen pixels, origin bottom-left.
class InputAction {
 public:
  explicit InputAction(int actionId) : id(actionId) {}
  virtual ~InputAction() = default;

  int id;
  bool used = false;  // for receivers; the recogniser never sets it
};
