#pragma once
// Turns an asset's bytes into an engine object by its kind and extension: text (a true-type
// font for .ttf/.otf), PNG/JPEG textures, WAV/Ogg clips, and JSON objects (prefabs,
// materials, shaders; other JSON stays text). Shared by bundles and the built-in resources.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetType.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/ComponentFields.h"

namespace engine {

class AssetDecoder {
 public:
  // The asset's own object; none and the reason in *error when the bytes are not what the
  // kind says.
  static std::shared_ptr<Object> Decode(std::string_view path, AssetKind kind, std::vector<uint8_t> bytes,
                                        const AssetResolver& resolver, std::string* error);
  // Whether an object answers to a requested type.
  static bool Matches(const Object* object, AssetType type);
  // The display name of an asset: its file name without extension.
  static std::string NameOf(std::string_view path);
  // Where a loaded asset came from, so documents can refer to it; empty when unknown.
  static void Remember(const std::shared_ptr<Object>& asset, std::string path);
  static std::string PathOf(const Object* asset);
};

}  // namespace engine
