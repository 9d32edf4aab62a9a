#pragma once
// What an input backend provides: the events that happened since its last poll. The input
// turns them into the frame's touches, buttons and keys, so a backend (the scripted source of
// the tests, a window) only translates what its device reports.
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Called once per frame, at its start, on the main thread.
  virtual std::vector<InputEvent> Poll() = 0;
};

}  // namespace engine
