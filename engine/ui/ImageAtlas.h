#pragma once
// An atlas: one texture and the list of sprites packed into it. Lives as a component on an
// asset object (the atlas prefab), so sprites refer to it by handle.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/ui/AtlasEntry.h"

namespace engine {

class Material;
class Texture2D;

class ImageAtlas : public Component {
 public:
  std::string_view TypeName() const override { return "ImageAtlas"; }
  bool IsA(std::string_view typeName) const override { return typeName == "ImageAtlas" || Component::IsA(typeName); }

  // Sprites in packing order; names are compared with case.
  const std::vector<AtlasEntry>& spriteList() const { return sprites_; }
  void SetSpriteList(std::vector<AtlasEntry> sprites);
  // Adds a sprite, or replaces the one of the same name where it stands.
  void AddSprite(AtlasEntry sprite);
  const AtlasEntry* GetSprite(std::string_view name) const;
  std::vector<std::string> GetListOfSprites() const;

  // The atlas texture's name ("EmojiAtlas.png"), and the texture and material once loaded.
  const std::string& textureName() const { return textureName_; }
  void SetTextureName(std::string name) { textureName_ = std::move(name); }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture2D> texture);
  const std::shared_ptr<Material>& spriteMaterial() const { return material_; }
  void SetSpriteMaterial(std::shared_ptr<Material> material);
  float pixelSize() const { return pixelSize_; }
  void SetPixelSize(float size);

  // Reads a sprite list from JSON: an array of objects with "name", "x", "y", "width",
  // "height" and optional "borderLeft" .. "paddingBottom" (the trim margins also as "left",
  // "right", "top", "bottom", as atlas assets write them). Negative or missing sizes, a
  // missing name or a wrong type give none and the reason in `error`.
  static std::optional<std::vector<AtlasEntry>> ParseSprites(const nlohmann::json& json, std::string* error = nullptr);
  static nlohmann::json SpritesToJson(const std::vector<AtlasEntry>& sprites);

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  void Reindex();

  std::vector<AtlasEntry> sprites_;
  // Sprite name to its place in sprites_ (the first of a name): every widget refill looks one up.
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index_;
  std::string textureName_;
  std::shared_ptr<Texture2D> texture_;
  std::shared_ptr<Material> material_;
  float pixelSize_ = 1.0f;
};

}  // namespace engine
