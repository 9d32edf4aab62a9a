#pragma once
// The sprite classes of the binding surface (sprites, frame sequences, shared meshes, path
// lines, ground rectangles, tints, views) and the quadtree; and the sprite components that
// documents and scripts may add by name.
namespace engine {
class LuaRegistrar;
}

class SpriteBindings {
 public:
  static void RegisterComponentTypes();
  static void Register(engine::LuaRegistrar& reg);
};
