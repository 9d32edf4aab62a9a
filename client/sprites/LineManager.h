#pragma once
// The shared groups of path lines, one per material asset name.
#include "client/sprites/RectsGroup.h"
#include <string>
#include <string_view>
#include <unordered_map>

#include "client/assets/IgnoreCase.h"
#include "engine/core/Object.h"

namespace HelpLuaCommon::Sprites {


class LineManager {
 public:
  static LineManager& Instance();
  // The stored group for the name while it lives; otherwise a new group with texture
  // coordinates, colours and second coordinates, stored under the name.
  RectsGroup* GroupFor(std::string_view materialAssetName);

 private:
  std::unordered_map<std::string, engine::Ref<RectsGroup>, AssetsRes::IgnoreCaseHash, AssetsRes::IgnoreCaseEqual> groups_;
};

}  // namespace HelpLuaCommon::Sprites
