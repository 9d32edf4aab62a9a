#pragma once
// Turns an image's untrimmed pixel size and a sizing rule into world units: a pixel rate in x
// or y (types 1, 2), a fixed width or height keeping the aspect (3, 4), or both (5).
#include <cstdint>

#include <glm/glm.hpp>

namespace HelpLuaCommon::AssetsRes {
class ImageRes;
}

namespace HelpLuaCommon::Sprites {

class SizeSetter {
 public:
  int32_t type = 0;
  float width = 1;
  float height = 1;
  glm::vec3 scale{1.0f, 1.0f, 1e-7f};

  bool IsReady() const { return type != 0; }
  void SetPixelRateX(float r) { type = 1, scale.x = r; }
  void SetPixelRateY(float r) { type = 2, scale.y = r; }
  void WidthConstrain(float w) { type = 3, width = w; }
  void HeightConstrain(float h) { type = 4, height = h; }
  void WidthHeight(float w, float h) { type = 5, width = w, height = h; }

  // Computes width, height and scale for the image; false when no rule is set, or when the
  // image has no untrimmed area (a size from it would not be finite).
  bool Compute(const AssetsRes::ImageRes& image);
};

}  // namespace HelpLuaCommon::Sprites
