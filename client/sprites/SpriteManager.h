#pragma once
// The sprite manager as far as start-up needs it: the resource manager prunes its material
// groups after each scene load. Sprites and their batching come with the sprite subsystem.

namespace HelpLuaCommon::Sprites {

class SpriteManager {
 public:
  static SpriteManager* Instance();

  // Destroys and forgets every material group that reports destroyed.
  void PruneDestroyedGroups();
};

}  // namespace HelpLuaCommon::Sprites
