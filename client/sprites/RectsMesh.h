#pragma once
// One flat horizontal rectangle drawn with a material in a group of its own.
#include <memory>
#include <string_view>

#include "client/sprites/Rects.h"

namespace HelpLuaCommon::Sprites {

class RectsMesh final : public Rects {
 public:
  explicit RectsMesh(std::string_view materialAssetName);

  // Centre (x, y, z), extent width along x and height along z; the first call joins the group.
  // After Destroy there is no group: std::logic_error.
  void Add(float x, float y, float z, float width, float height);
  void Destroy();

  RectsGroup* Group() const { return group_.Get(); }
  int32_t Segments() const override { return 1; }
  void FillVertices(std::vector<glm::vec3>& vertices) override;

 private:
  float centerX_ = 0, centerY_ = 0, centerZ_ = 0;
  float halfWidth_ = 0, halfDepth_ = 0;
};

}  // namespace HelpLuaCommon::Sprites
