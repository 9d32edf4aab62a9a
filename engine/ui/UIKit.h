#pragma once
// Registers the kit's component types by name, so documents and scripts can add them.
namespace engine {

class UIKit {
 public:
  // Safe to call more than once.
  static void RegisterComponentTypes();
};

}  // namespace engine
