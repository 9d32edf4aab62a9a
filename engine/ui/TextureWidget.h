#pragma once
// A widget that shows a whole texture (or the part its uvRect selects), tinted by its colour:
// pictures that live in no atlas, render textures, video frames.
#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/ui/Widget.h"

namespace engine {

class Texture;

class TextureWidget : public Widget {
 public:
  std::string_view TypeName() const override { return "TextureWidget"; }
  bool IsA(std::string_view typeName) const override { return typeName == "TextureWidget" || Widget::IsA(typeName); }

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> texture);
  // The part of the texture shown: left, bottom, right, top in 0..1 (the whole by default).
  const glm::vec4& uvRect() const { return uvRect_; }
  void SetUVRect(const glm::vec4& rect);

  void FillGeometry(WidgetGeometry& out) const override;
  bool FillColors(glm::u8vec4* colors, size_t count) const override;
  bool FillInPlace(PlacedRange& range) const override;

 private:
  std::shared_ptr<Texture> texture_;
  glm::vec4 uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
