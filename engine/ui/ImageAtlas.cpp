/*
 * Keeps an atlas's sprites in a list with a name index beside it, and converts that list from and
 * to JSON. The index stores positions in the list, so whatever changes the list has to keep both
 * in step. Changes to the sprites, texture, material or pixel size also call
 * Widget::SourcesChanged. Parsing is all or nothing and touches no atlas: the caller hands the
 * result to SetSpriteList.
 */
#include "engine/ui/ImageAtlas.h"

#include "engine/ui/Widget.h"

#include <nlohmann/json.hpp>

namespace engine {

// Sprites drawing from the atlas look again at what it holds.
void ImageAtlas::SetSpriteList(std::vector<AtlasEntry> sprites) {
  sprites_ = std::move(sprites);
  Reindex();
  Widget::SourcesChanged();
}

void ImageAtlas::Reindex() {
  index_.clear();
  // try_emplace leaves an existing key alone, so with duplicate names the first sprite is the one
  // found; later ones stay in the list only.
  for (size_t i = 0; i < sprites_.size(); ++i) index_.try_emplace(sprites_[i].name, i);
}

void ImageAtlas::SetTexture(std::shared_ptr<Texture2D> texture) {
  texture_ = std::move(texture);
  Widget::SourcesChanged();
}

void ImageAtlas::SetSpriteMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  Widget::SourcesChanged();
}

void ImageAtlas::SetPixelSize(float size) {
  // Zero, negative and NaN sizes all fail the comparison and become 1.
  pixelSize_ = size > 0 ? size : 1.0f;
  Widget::SourcesChanged();
}

void ImageAtlas::AddSprite(AtlasEntry sprite) {
  Widget::SourcesChanged();
  if (auto it = index_.find(sprite.name); it != index_.end()) {
    sprites_[it->second] = std::move(sprite);
    return;
  }
  // Indexed before the push: the current size is the place the sprite will take, and its name is
  // still intact before the move.
  index_.try_emplace(sprite.name, sprites_.size());
  sprites_.push_back(std::move(sprite));
}

const AtlasEntry* ImageAtlas::GetSprite(std::string_view name) const {
  auto it = index_.find(name);
  // The pointer leads into the vector, so adding a sprite or setting a new list can leave it
  // dangling.
  return it == index_.end() ? nullptr : &sprites_[it->second];
}

std::vector<std::string> ImageAtlas::GetListOfSprites() const {
  std::vector<std::string> names;
  names.reserve(sprites_.size());
  for (auto& s : sprites_) names.push_back(s.name);
  return names;
}

namespace {

// Reads one whole number from 0 to 1048576 into `out`. An absent optional key succeeds and leaves
// `out` as it was; a key that is present must be valid even when optional. The alias is tried only
// when the main key is absent.
bool ReadInt(const nlohmann::json& o, const char* key, bool required, int& out, std::string& why,
             const char* alias = nullptr) {
  auto it = o.find(key);
  if (it == o.end() && alias) it = o.find(alias);
  if (it == o.end()) {
    if (required) why = std::string("missing \"") + key + "\"";
    return !required;
  }
  if (!it->is_number_integer()) {
    why = std::string("\"") + key + "\" is not a whole number";
    return false;
  }
  // Taken as 64 bits so that the range is checked before narrowing to int: 4294967297 is refused
  // rather than read as 1.
  auto v = it->get<long long>();
  if (v < 0 || v > 1 << 20) {
    why = std::string("\"") + key + "\" is out of range";
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

}  // namespace

std::optional<std::vector<AtlasEntry>> ImageAtlas::ParseSprites(const nlohmann::json& json, std::string* error) {
  std::string why;
  auto fail = [&](size_t index) -> std::optional<std::vector<AtlasEntry>> {
    if (error) *error = "sprite " + std::to_string(index) + ": " + why;
    return std::nullopt;
  };
  if (!json.is_array()) {
    if (error) *error = "the sprite list is not an array";
    return std::nullopt;
  }
  std::vector<AtlasEntry> out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    const auto& o = json[i];
    if (!o.is_object()) {
      why = "not an object";
      return fail(i);
    }
    AtlasEntry s;
    auto name = o.find("name");
    if (name == o.end() || !name->is_string()) {
      why = "missing \"name\"";
      return fail(i);
    }
    s.name = name->get<std::string>();
    // The chain stops at the first failure, so `why` names the first bad field in this order.
    if (!ReadInt(o, "x", true, s.x, why) || !ReadInt(o, "y", true, s.y, why) ||
        !ReadInt(o, "width", true, s.width, why) || !ReadInt(o, "height", true, s.height, why) ||
        !ReadInt(o, "borderLeft", false, s.borderLeft, why) || !ReadInt(o, "borderRight", false, s.borderRight, why) ||
        !ReadInt(o, "borderTop", false, s.borderTop, why) || !ReadInt(o, "borderBottom", false, s.borderBottom, why) ||
        !ReadInt(o, "paddingLeft", false, s.paddingLeft, why, "left") ||
        !ReadInt(o, "paddingRight", false, s.paddingRight, why, "right") ||
        !ReadInt(o, "paddingTop", false, s.paddingTop, why, "top") ||
        !ReadInt(o, "paddingBottom", false, s.paddingBottom, why, "bottom"))
      return fail(i);
    out.push_back(std::move(s));
  }
  return out;
}

nlohmann::json ImageAtlas::SpritesToJson(const std::vector<AtlasEntry>& sprites) {
  // Made an array explicitly, so an empty list is written as [] and not null, which ParseSprites
  // would refuse.
  nlohmann::json out = nlohmann::json::array();
  for (auto& s : sprites) {
    nlohmann::json o{{"name", s.name}, {"x", s.x}, {"y", s.y}, {"width", s.width}, {"height", s.height}};
    auto put = [&](const char* key, int v) {
      // Zero margins are left out, which ParseSprites accepts because those keys are optional.
      if (v) o[key] = v;
    };
    put("borderLeft", s.borderLeft);
    put("borderRight", s.borderRight);
    put("borderTop", s.borderTop);
    put("borderBottom", s.borderBottom);
    put("paddingLeft", s.paddingLeft);
    put("paddingRight", s.paddingRight);
    put("paddingTop", s.paddingTop);
    put("paddingBottom", s.paddingBottom);
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace engine
