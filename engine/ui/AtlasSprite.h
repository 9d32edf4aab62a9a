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
  // What a fill in place writes but its colour, as last derived, with the change counts of every
  // input it was derived from. The texture coordinates, texture and material come from the
  // sprite's settings (every setter drops what is kept) and the atlas its handle names (no
  // handle released since), the atlas's sprites, texture and material (Widget::sourcesStamp) and
  // its texture's size; the positions from those and the widget's size and pivot (shapeVersion).
  // `released` is ~0 when nothing is kept, as for a sprite that is not one quad. 128 bytes, right
  // after the widget's own fields: a refill reads two cache lines of it.
  struct PlacedQuad {
    uint64_t released = ~0ull;
    uint64_t sources = 0;
    Texture2D* texture = nullptr;  // the sprite's (none without the sprite)
    uint64_t textureSize = 0;      // its width and height
    Material* material = nullptr;
    unsigned shape = 0;
    glm::vec3 positions[4];  // as PlacedRange::WriteQuad lays out the corners
    glm::vec2 uvs[4];
  };
  mutable PlacedQuad placed_;
  mutable const AtlasEntry* placedSprite_ = nullptr;  // what placed_ was derived from
  // Grows with every setter of the sprite's own (atlas, name, type, fill): what it draws from
  // and how.
  unsigned settingsVersion_ = 0;
  void SettingChanged() {
    ++settingsVersion_;
    placed_.released = ~0ull;
    MarkAsChanged();
  }
  bool SourcesHold() const;
  // The refill in place that finds placed_ current, and the two that derive it again (all of it,
  // or its positions alone), out of line so that the first saves no register.
  bool WriteKept(PlacedRange& range) const;
  bool FillInPlaceAgain(PlacedRange& range) const;
  bool FillInPlaceResized(PlacedRange& range) const;
  // placed_ as a quad of these inputs makes it, or only its positions.
  void KeepQuad(ImageAtlas* atlas, const AtlasEntry* sprite, const glm::vec4& rect, const glm::vec4& uv) const;
  void KeepPositions(const glm::vec4& rect) const;

  Ref<ImageAtlas> atlas_;
  std::shared_ptr<Object> atlasOwner_;
  std::string spriteName_;
  Type type_ = Type::Simple;
  FillDirection fillDirection_ = FillDirection::Horizontal;
  float fillAmount_ = 1.0f;
  bool invert_ = false;
  // The last lookup of spriteName_ and its texture coordinates, good while the atlas, its
  // sprites, its texture's size and the sprite's settings are as they were (a colour or size
  // change keeps it).
  struct SpriteLookup {
    const ImageAtlas* atlas = nullptr;
    uint64_t sources = 0;
    unsigned settings = ~0u;
    int textureWidth = -1, textureHeight = -1;
    const AtlasEntry* sprite = nullptr;
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // left, bottom, right, top
    glm::vec2 texel{0.0f};                 // one texture pixel
  };
  const SpriteLookup& Lookup(const ImageAtlas* atlas) const;
  // The rectangle its sprite is drawn in: the local one less the sprite's trimmed margins.
  glm::vec4 DrawnRect(const AtlasEntry* sprite) const;
  const SpriteLookup& LookUpAgain(const ImageAtlas* atlas, int textureWidth, int textureHeight) const;
  mutable SpriteLookup lookup_;
  // The atlas its handle named when last asked, good while no handle was released since.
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
