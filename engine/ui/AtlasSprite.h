#pragma once
// A widget that shows one sprite of an atlas, simple, nine-sliced, tiled or partly filled.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/Widget.h"

namespace engine {

class AtlasSprite : public Widget {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::string_view TypeName() const override { return "AtlasSprite"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "AtlasSprite" || Widget::IsA(typeName);
  }

  ImageAtlas* atlas() const { return atlas_.Get(); }
  // `owner` keeps the asset that holds the atlas (its prefab) alive while the sprite uses it.
  void SetAtlas(ImageAtlas* atlas, std::shared_ptr<Object> owner = nullptr);
  const std::shared_ptr<Object>& atlasOwner() const { return atlasOwner_; }
  const std::string& spriteName() const { return spriteName_; }
  void SetSpriteName(std::string name);
  // The sprite record the name selects in the atlas, or null.
  const AtlasEntry* GetAtlasSprite() const;
  bool isValid() const { return GetAtlasSprite() != nullptr; }

  Type type() const { return type_; }
  void SetType(Type type);
  FillDirection fillDirection() const { return fillDirection_; }
  void SetFillDirection(FillDirection direction);
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // kept within 0 .. 1
  bool invert() const { return invert_; }
  void SetInvert(bool invert);

  // Sizes the widget to the sprite's untrimmed pixel size.
  void MakePixelPerfect();

  // Without an atlas or a sprite of that name the sprite is a plain rectangle of its colour.
  // Draws with the atlas's texture (when the sprite is found) and sprite material.
  void FillGeometry(WidgetGeometry& out) const override;
  bool FillColors(glm::u8vec4* colors, size_t count) const override;
  // A simple sprite (or a sliced one without borders) in place.
  bool FillInPlace(PlacedRange& range) const override;

 private:
  Ref<ImageAtlas> atlas_;
  std::shared_ptr<Object> atlasOwner_;
  std::string spriteName_;
  Type type_ = Type::Simple;
  FillDirection fillDirection_ = FillDirection::Horizontal;
  float fillAmount_ = 1.0f;
  bool invert_ = false;
  // The last lookup of spriteName_ and its texture coordinates, good while the atlas, its
  // sprites, its texture's size and the name are as they were (a colour or size change keeps it).
  struct SpriteLookup {
    const ImageAtlas* atlas = nullptr;
    uint64_t sources = 0;
    unsigned name = ~0u;
    int textureWidth = -1, textureHeight = -1;
    const AtlasEntry* sprite = nullptr;
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // left, bottom, right, top
    glm::vec2 texel{0.0f};                 // one texture pixel
  };
  const SpriteLookup& Lookup(const ImageAtlas* atlas) const;
  // The rectangle its sprite is drawn in: the local one less the sprite's trimmed margins.
  glm::vec4 DrawnRect(const AtlasEntry* sprite) const;
  const SpriteLookup& LookUpAgain(const ImageAtlas* atlas, int textureWidth, int textureHeight) const;
  unsigned nameVersion_ = 0;
  mutable SpriteLookup lookup_;
  // The atlas its handle named when last asked, good while no handle was released since (a
  // panel's refill asks for it on every sprite).
  ImageAtlas* CurrentAtlas() const {
    const uint64_t released = Object::handlesReleased();
    if (released != atlasResolvedAt_) [[unlikely]] {
      resolvedAtlas_ = atlas_.Get();
      atlasResolvedAt_ = released;
    }
    return resolvedAtlas_;
  }
  mutable ImageAtlas* resolvedAtlas_ = nullptr;
  mutable uint64_t atlasResolvedAt_ = ~0ull;  // none yet
};

}  // namespace engine
