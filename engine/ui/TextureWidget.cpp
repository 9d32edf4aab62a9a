/*
 * Draws one textured quad tinted with the widget's colour. The setters mark the widget changed
 * only when the new value differs, and the fill methods build the quad, rewrite it in place or
 * recolour it from the current state.
 */
#include "engine/ui/TextureWidget.h"

#include <algorithm>

#include "engine/render/Texture.h"
#include "engine/ui/WidgetGeometry.h"

namespace engine {

void TextureWidget::SetTexture(std::shared_ptr<Texture> texture) {
  if (texture == texture_) return;
  texture_ = std::move(texture);
  MarkAsChanged();
}

void TextureWidget::SetUVRect(const glm::vec4& rect) {
  if (rect == uvRect_) return;
  uvRect_ = rect;
  MarkAsChanged();
}

void TextureWidget::FillGeometry(WidgetGeometry& out) const {
  out.texture = texture_.get();
  out.AddQuad(localRect(), uvRect_, colorBytes());
}

bool TextureWidget::FillInPlace(PlacedRange& range) const {
  // One quad has four vertices, so a range of another size is refused before anything is written.
  if (range.count != 4) return false;
  range.texture = texture_.get();
  range.material = nullptr;
  range.WriteQuad(localRect(), uvRect_, colorBytes());
  return true;
}

bool TextureWidget::FillColors(glm::u8vec4* colors, size_t count) const {
  WidgetGeometry::FillColor(colors, count, colorBytes());
  return true;
}

}  // namespace engine
