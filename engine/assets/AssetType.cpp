/*
 * Converts between asset types and their engine names by scanning one small table in both
 * directions.
 */
#include "engine/assets/AssetType.h"

#include <array>
#include <utility>

namespace engine {
namespace {
// Order matters: "Texture" is a second name for Texture2D and must stay after it, because
// AssetTypeName returns the first match. Both names parse to Texture2D, which prints as
// "Texture2D".
constexpr std::array<std::pair<std::string_view, AssetType>, 10> kNames{{
    {"Object", AssetType::Object},
    {"TextResource", AssetType::TextResource},
    {"Texture2D", AssetType::Texture2D},
    {"AudioClip", AssetType::AudioClip},
    {"Shader", AssetType::Shader},
    {"Material", AssetType::Material},
    {"Font", AssetType::Font},
    {"GameObject", AssetType::GameObject},
    {"Texture", AssetType::Texture2D},
    {"VideoClip", AssetType::VideoClip},
}};
}  // namespace

std::optional<AssetType> AssetTypeFromName(std::string_view name) {
  for (auto& [n, t] : kNames)
    if (n == name) return t;
  return std::nullopt;
}

std::string_view AssetTypeName(AssetType type) {
  for (auto& [n, t] : kNames)
    if (t == type) return n;
  return "Object";
}

}  // namespace engine
