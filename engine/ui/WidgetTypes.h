#pragma once
// Registers the kit's component types by name, and their fields for documents, so prefabs and
// scenes can hold them and scripts can add them.
namespace engine {

class WidgetTypes {
 public:
  // Runs once; later calls do nothing. Also registers the engine's own types.
  static void RegisterComponentTypes();
};

}  // namespace engine
