/*
 * Turns the pixel rectangle of an atlas sprite into texture coordinates once, in the constructor,
 * and builds corner sets and the atlas asset name on first request, keeping them in the object.
 * Texture ids come from a static table, so a sprite and the whole texture it lies on share one id
 * through their common resName.
 */
#include "client/assets/ImageRes.h"

#include "client/assets/ResManager.h"

namespace HelpLuaCommon::AssetsRes {

ImageRes::ImageRes(std::string resName_, int32_t wholeWidth_, int32_t wholeHeight_, bool isTransparent_, bool isResInside_,
                   std::optional<engine::AtlasEntry> spriteData_)
    : resName(std::move(resName_)),
      wholeWidth(wholeWidth_),
      wholeHeight(wholeHeight_),
      isTransparent(isTransparent_),
      isResInside(isResInside_),
      spriteData(std::move(spriteData_)) {
  textureId = TextureIdFor(resName);
  if (!spriteData) return;
  atlasResName = spriteData->name;
  float x = static_cast<float>(spriteData->x), y = static_cast<float>(spriteData->y);
  float w = static_cast<float>(spriteData->width), h = static_cast<float>(spriteData->height);
  if (wholeWidth == 0 || wholeHeight == 0) {
    // Without the atlas size the rectangle stays in pixels.
    u = x;
    v = y;
    uWidth = w;
    vHeight = h;
    return;
  }
  float W = static_cast<float>(wholeWidth), H = static_cast<float>(wholeHeight);
  u = x / W;
  uWidth = w / W;
  // Sprite rows count down from the top, v counts up from the bottom: y = 10, h = 20 in a texture
  // 100 high gives v = 1 - 30/100 = 0.7 and vHeight = 0.2.
  v = 1.0f - (y + h) / H;
  vHeight = h / H;
}

const std::string& ImageRes::AtlasAssetName() {
  if (!atlasAssetName) {
    size_t dot = resName.find('.');
    atlasAssetName = (dot == std::string::npos ? resName : resName.substr(0, dot)) + ".prefab";
  }
  return *atlasAssetName;
}

const ImageRes::Corners& ImageRes::GetUV(bool flipX, bool flipY) {
  float l = u, r = u + uWidth, b = v, t = v + vHeight;
  // A filled slot is returned as it is, so later changes to u, v, uWidth or vHeight do not reach
  // it.
  auto& slot = flipX ? (flipY ? uvFlipXY : uvFlipX) : (flipY ? uvFlipY : uvNormal);
  if (!slot) {
    float x0 = flipX ? r : l, x1 = flipX ? l : r;
    float y0 = flipY ? t : b, y1 = flipY ? b : t;
    slot = Corners{glm::vec2(x0, y0), glm::vec2(x1, y0), glm::vec2(x0, y1), glm::vec2(x1, y1)};
  }
  return *slot;
}

std::vector<std::shared_ptr<ImageRes>> ImageRes::Get(const std::vector<std::string>& names) {
  std::vector<std::shared_ptr<ImageRes>> out;
  out.reserve(names.size());
  ResManager* manager = ResManager::Instance();
  for (const auto& name : names) out.push_back(manager ? manager->GetImageRes(name) : nullptr);
  return out;
}

int32_t ImageRes::TextureIdFor(std::string_view name) {
  auto found = textureIds.find(name);
  if (found != textureIds.end()) return found->second;
  int32_t id = nextTextureId++;
  textureIds.emplace(std::string(name), id);
  return id;
}

void ImageRes::ResetTextureIds() {
  // Existing images keep their old ids, which new names can then receive again.
  textureIds.clear();
  nextTextureId = 0;
}

}  // namespace HelpLuaCommon::AssetsRes
