#pragma once
// The type an asset is asked for. Object takes whatever the asset is.
#include <optional>
#include <string_view>

namespace engine {

enum class AssetType { Object, TextResource, Texture2D, AudioClip, Shader, Material, Font, GameObject, VideoClip };

// By engine type name ("Texture2D", "TextResource", "GameObject", "Object", ...); none when unknown.
std::optional<AssetType> AssetTypeFromName(std::string_view name);
std::string_view AssetTypeName(AssetType type);

}  // namespace engine
