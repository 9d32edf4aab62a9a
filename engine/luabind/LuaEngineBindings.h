#pragma once
// The engine's classes and enumerations as scripts see them: objects, components, behaviours,
// transforms, time, screen, application, preferences, layers, resources, bundles, text assets,
// materials, shaders, textures, renderers, cameras, audio, and the widget kit.
#include "engine/lua/LuaClass.h"

namespace engine {

class LuaEngineBindings {
 public:
  // The engine's own classes (bases first).
  static void Register(LuaRegistrar& reg);
  // The widget kit's classes and enumerations.
  static void RegisterUI(LuaRegistrar& reg);
  // Fonts, video clips and the video player (part of Register).
  static void RegisterMedia(LuaRegistrar& reg);
};

}  // namespace engine
