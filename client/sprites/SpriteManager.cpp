#include "client/sprites/SpriteManager.h"

namespace HelpLuaCommon::Sprites {

SpriteManager* SpriteManager::Instance() {
  static SpriteManager instance;
  return &instance;
}

void SpriteManager::PruneDestroyedGroups() {}

}  // namespace HelpLuaCommon::Sprites
