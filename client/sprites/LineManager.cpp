/*
 * Keeps one line group per material name and hands the same one to later callers.
 */
#include "client/sprites/LineManager.h"

#include "client/sprites/RectsGroup.h"

namespace HelpLuaCommon::Sprites {

LineManager& LineManager::Instance() {
  static LineManager manager;
  return manager;
}

RectsGroup* LineManager::GroupFor(std::string_view materialAssetName) {
  auto it = groups_.find(materialAssetName);
  if (it != groups_.end())
    if (RectsGroup* live = it->second.Get()) return live;
  // Reached for a new name and for one whose stored group has died, whose entry is then
  // overwritten.
  RectsGroup* group = RectsGroup::Create(materialAssetName, true, true, true);
  groups_[std::string(materialAssetName)] = group;
  return group;
}

}  // namespace HelpLuaCommon::Sprites
