#pragma once
// An image resource: a whole texture of the image line, or one sprite of an atlas texture with
// its rectangle in texture coordinates. All images of one texture share a small texture id.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "client/assets/IgnoreCase.h"
#include "engine/ui/AtlasEntry.h"

namespace HelpLuaCommon::AssetsRes {

class ImageRes {
 public:
  using Corners = std::array<glm::vec2, 4>;

  // A whole texture (no sprite), or a sprite of the atlas texture `resName` whose loaded size
  // is wholeWidth x wholeHeight.
  ImageRes(std::string resName, int32_t wholeWidth, int32_t wholeHeight, bool isTransparent, bool isResInside,
           std::optional<engine::AtlasEntry> spriteData = std::nullopt);

  std::optional<std::string> atlasResName;  // the sprite's name in its atlas
  std::string resName;
  int32_t wholeWidth = 0;
  int32_t wholeHeight = 0;
  bool isTransparent = false;
  bool isResInside = false;
  int32_t textureId = 0;
  std::optional<engine::AtlasEntry> spriteData;
  float u = 0, v = 0, uWidth = 1, vHeight = 1;

  float U() const { return u; }
  float V() const { return v; }
  float URight() const { return u + uWidth; }
  float VBottom() const { return v + vHeight; }
  float UWidth() const { return uWidth; }
  float VHeight() const { return vHeight; }
  int32_t width() const { return spriteData ? spriteData->width : wholeWidth; }
  int32_t height() const { return spriteData ? spriteData->height : wholeHeight; }
  int32_t OriginWidth() const { return spriteData ? spriteData->originWidth() : wholeWidth; }
  int32_t OriginHeight() const { return spriteData ? spriteData->originHeight() : wholeHeight; }
  float OffsetX() const { return spriteData ? (spriteData->paddingLeft - spriteData->paddingRight) * 0.5f : 0.0f; }
  float OffsetY() const { return spriteData ? (spriteData->paddingBottom - spriteData->paddingTop) * 0.5f : 0.0f; }
  // resName up to its first "." followed by ".prefab": the asset that holds the atlas object.
  const std::string& AtlasAssetName();

  // The four corners as (s, t): no flip (u,v) (u+w,v) (u,v+h) (u+w,v+h); flips mirror them.
  // Built on first use and shared; callers must not change them.
  const Corners& GetUV(bool flipX, bool flipY);

  // For each name its image resource (from the resource manager), or none.
  static std::vector<std::shared_ptr<ImageRes>> Get(const std::vector<std::string>& names);

  // The id of a texture name (ignoring case), given out in first-seen order from 0.
  static int32_t TextureIdFor(std::string_view resName);
  static void ResetTextureIds();

 private:
  std::optional<Corners> uvNormal, uvFlipX, uvFlipY, uvFlipXY;
  std::optional<std::string> atlasAssetName;

  static inline int32_t nextTextureId = 0;
  static inline std::unordered_map<std::string, int32_t, IgnoreCaseHash, IgnoreCaseEqual> textureIds;
};

}  // namespace HelpLuaCommon::AssetsRes
