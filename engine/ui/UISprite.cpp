/*
 * Describes which atlas sprite a widget shows and how it is filled, marking the widget as changed
 * on edits. The sprite is looked up by name on every request, so no pointer into the atlas is kept
 * here.
 */
#include "engine/ui/UISprite.h"

#include <algorithm>

namespace engine {

void UISprite::SetAtlas(UIAtlas* atlas, std::shared_ptr<Object> owner) {
  atlas_ = atlas;
  atlasOwner_ = std::move(owner);
  MarkAsChanged();
}

void UISprite::SetSpriteName(std::string name) {
  if (spriteName_ == name) return;
  spriteName_ = std::move(name);
  MarkAsChanged();
}

const UISpriteData* UISprite::GetAtlasSprite() const {
  UIAtlas* a = atlas_.Get();
  return a ? a->GetSprite(spriteName_) : nullptr;
}

void UISprite::SetType(Type type) {
  type_ = type;
  MarkAsChanged();
}

void UISprite::SetFillDirection(FillDirection direction) {
  fillDirection_ = direction;
  MarkAsChanged();
}

void UISprite::SetFillAmount(float amount) {
  // Clamped before comparing, so going from 1.5 to 2 is no change.
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount == fillAmount_) return;
  fillAmount_ = amount;
  MarkAsChanged();
}

void UISprite::SetInvert(bool invert) {
  invert_ = invert;
  MarkAsChanged();
}

void UISprite::MakePixelPerfect() {
  // Without an atlas or a matching sprite the size stays as it was.
  if (const UISpriteData* s = GetAtlasSprite()) SetDimensions(s->originWidth(), s->originHeight());
}

}  // namespace engine
