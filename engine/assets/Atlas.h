#pragma once
// A texture atlas as data: the texture and its sprites' pixel rectangles (x, y from the top
// left) with the margins trimmed when it was packed. Read from an object asset:
//   {"type":"Atlas","texture":"assets/hotres/ui/icons.png",
//    "sprites":[{"name":"a","x":0,"y":0,"width":32,"height":32,
//                "left":0,"right":0,"top":0,"bottom":0}]}
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Texture2D.h"

namespace engine {

struct AtlasSprite {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
};

class Atlas : public Object {
 public:
  static constexpr size_t kMaxSprites = 1u << 16;

  explicit Atlas(std::string name) : Object(std::move(name)) {}

  // The atlas of a JSON text; none (and the reason in *error) when it is not one.
  static std::shared_ptr<Atlas> Parse(std::string name, std::string_view json, std::string* error = nullptr);
  std::string ToJson() const;

  const std::string& texturePath() const { return texturePath_; }
  void SetTexturePath(std::string path) { texturePath_ = std::move(path); }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture2D> texture) { texture_ = std::move(texture); }
  const std::vector<AtlasSprite>& sprites() const { return sprites_; }
  void AddSprite(AtlasSprite sprite) { sprites_.push_back(std::move(sprite)); }
  const AtlasSprite* FindSprite(std::string_view name) const;

 private:
  std::string texturePath_;
  std::shared_ptr<Texture2D> texture_;
  std::vector<AtlasSprite> sprites_;
};

}  // namespace engine
