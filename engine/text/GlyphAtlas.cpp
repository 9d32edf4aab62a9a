/*
 * Packs images into one texture in rows, left to right, each row as high as its tallest image. Add
 * finds room, writes the pixels and records the entry by key; Apply passes the changes on later.
 * When no room is left, Add empties everything through Reset, which raises the generation and
 * makes earlier rectangles stale.
 */
#include "engine/text/GlyphAtlas.h"

#include <algorithm>
#include <vector>

#include "engine/render/Texture2D.h"

namespace engine {

namespace {
constexpr int kPadding = 1;  // transparent border so bilinear sampling never bleeds a neighbour
int defaultSize = 1024;
}  // namespace

GlyphAtlas& GlyphAtlas::Shared() {
  static GlyphAtlas atlas(defaultSize);
  return atlas;
}

void GlyphAtlas::SetDefaultSize(int size) { defaultSize = std::clamp(size, 64, Texture2D::kMaxSize); }

GlyphAtlas::GlyphAtlas(int size) : size_(std::clamp(size, 64, Texture2D::kMaxSize)) {
  texture_ = Texture2D::Create(size_, size_, "GlyphAtlas");
  texture_->SetFilterMode(FilterMode::Bilinear);
  Reset();
}

void GlyphAtlas::Reset() {
  texture_->Fill(Color32(255, 255, 255, 0));
  entries_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  ++generation_;
  dirty_ = true;
  // The square goes in first, while its 6 by 6 cell is sure to fit even an atlas of 64, so the
  // result can be dereferenced and Add can't come back into Reset.
  std::vector<glm::u8vec4> white(4 * 4, glm::u8vec4(255));
  white_ = *Add(0, 4, 4, white.data());
  // Sample the middle of the white square only, so its edges never blend with the padding.
  const float texel = 1.0f / static_cast<float>(size_);
  white_.uv = {white_.uv.x + texel, white_.uv.y + texel, white_.uv.z - texel, white_.uv.w - texel};
  entries_.erase(0);
}

// The pointer lasts only until the entries are cleared, which an Add that runs out of room does
// through Reset.
const GlyphAtlas::Entry* GlyphAtlas::Find(uint64_t key) const {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

std::optional<GlyphAtlas::Entry> GlyphAtlas::Place(int width, int height) {
  const int w = width + 2 * kPadding, h = height + 2 * kPadding;
  if (w > size_ || h > size_) return std::nullopt;
  // At size 1024 a glyph 20 wide takes 22, so 46 fit in a row and the next one opens a new row.
  if (shelfX_ + w > size_) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > size_) return std::nullopt;
  Entry e;
  e.x = shelfX_ + kPadding;
  e.y = shelfY_ + kPadding;
  e.width = width;
  e.height = height;
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  const float s = static_cast<float>(size_);
  e.uv = {e.x / s, e.y / s, (e.x + width) / s, (e.y + height) / s};
  return e;
}

std::optional<GlyphAtlas::Entry> GlyphAtlas::Add(uint64_t key, int width, int height, const glm::u8vec4* pixels,
                                                 int left, int top) {
  // An image without pixels is recorded but takes no room, so Find still succeeds for it.
  if (width <= 0 || height <= 0) {
    Entry empty;
    empty.left = left;
    empty.top = top;
    entries_[key] = empty;
    return empty;
  }
  auto placed = Place(width, height);
  if (!placed) {
    // Too large even for an empty atlas: leave before Reset discards the other entries for
    // nothing.
    if (width + 2 * kPadding > size_ || height + 2 * kPadding > size_) return std::nullopt;
    Reset();
    placed = Place(width, height);
    if (!placed) return std::nullopt;
  }
  // Texture rows run from the bottom up; the source's first row is its top.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      texture_->SetPixel(placed->x + col, placed->y + height - 1 - row, pixels[row * width + col]);
  placed->left = left;
  placed->top = top;
  entries_[key] = *placed;
  dirty_ = true;
  return placed;
}

void GlyphAtlas::Apply() {
  if (!dirty_) return;
  dirty_ = false;
  texture_->Apply();
}

}  // namespace engine
