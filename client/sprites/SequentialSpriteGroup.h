#pragma once
// Several equally long frame lists for one sequential sprite (one per facing, say); switching
// list keeps the animation's index, phase, direction and counters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/sprites/SequentialSprite.h"
#include "engine/core/Behaviour.h"

class ImageResGroup;

namespace HelpLuaCommon::Sprites {

class SequentialSpriteGroup : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "SequentialSpriteGroup"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "SequentialSpriteGroup" || Behaviour::IsA(typeName);
  }
  static void RegisterComponentType();

  SequentialSprite* Sprite() const { return sprite_.Get(); }
  void SetSprite(SequentialSprite* sprite) { sprite_ = sprite; }
  void Initiate(const std::vector<std::string>& names, int32_t sets);
  // A group of no sets is refused; a current set past the new group's sets goes back to 0.
  void Initiate2(const ImageResGroup& group);
  void SetGroup(int32_t index);
  int32_t currentSet() const { return currentSet_; }
  size_t SetCount() const { return frameSets_.size(); }

 private:
  engine::Ref<SequentialSprite> sprite_;
  std::vector<SequentialSprite::Frames> frameSets_;
  int32_t currentSet_ = 0;
};

}  // namespace HelpLuaCommon::Sprites
