/*
 * Keeps several frame lists and gives the sprite one of them at a time. Initiate builds an image
 * group from names and passes it to Initiate2, which stores the sets and restarts the sprite on
 * the current one. SetSprite has to come first for that restart to happen; without a sprite the
 * sets are stored and an error is logged.
 */
#include "client/sprites/SequentialSpriteGroup.h"

#include "client/assets/ImageResGroup.h"
#include "client/util/Logger.h"
#include "engine/core/ComponentRegistry.h"

namespace HelpLuaCommon::Sprites {

void SequentialSpriteGroup::RegisterComponentType() {
  engine::ComponentRegistry::Instance().Register<SequentialSpriteGroup>("SequentialSpriteGroup");
}

void SequentialSpriteGroup::Initiate(const std::vector<std::string>& names, int32_t sets) {
  if (sets < 1) {
    Logger::LogError("SequentialSpriteGroup.Initiate needs at least one set, not " + std::to_string(sets));
    return;
  }
  Initiate2(ImageResGroup(names, sets));
}

void SequentialSpriteGroup::Initiate2(const ImageResGroup& group) {
  if (group.Groups() < 1) {
    Logger::LogError("SequentialSpriteGroup.Initiate2: the image group has no sets");
    return;
  }
  frameSets_ = group.Res();
  if (currentSet_ < 0 || currentSet_ >= static_cast<int32_t>(frameSets_.size())) currentSet_ = 0;
  SequentialSprite* sprite = sprite_.Get();
  if (!sprite) {
    Logger::LogError("SequentialSpriteGroup.Initiate2: no sprite");
    return;
  }
  sprite->SetFrames(frameSets_[static_cast<size_t>(currentSet_)]);
  sprite->Restart();
}

void SequentialSpriteGroup::SetGroup(int32_t index) {
  if (index < 0 || index == currentSet_ || index >= static_cast<int32_t>(frameSets_.size())) return;
  currentSet_ = index;
  // No Restart here: a sprite playing forwards at index 3 goes on to frame 4 of the new list.
  if (SequentialSprite* sprite = sprite_.Get()) sprite->SetFrames(frameSets_[static_cast<size_t>(index)]);
}

}  // namespace HelpLuaCommon::Sprites
