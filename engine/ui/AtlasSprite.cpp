#include "engine/ui/AtlasSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/ui/WidgetGeometry.h"

namespace engine {

void AtlasSprite::SetAtlas(ImageAtlas* atlas, std::shared_ptr<Object> owner) {
  atlas_ = atlas;
  atlasResolvedAt_ = ~0ull;
  atlasOwner_ = std::move(owner);
  SettingChanged();
}

void AtlasSprite::SetSpriteName(std::string name) {
  if (spriteName_ == name) return;
  spriteName_ = std::move(name);
  SettingChanged();
}

// The name is looked up again only when it, the atlas or its sprites changed.
inline const AtlasSprite::SpriteLookup& AtlasSprite::Lookup(const ImageAtlas* a) const {
  static const SpriteLookup kNone;
  if (!a) return kNone;
  const Texture2D* texture = a->texture().get();
  const int tw = texture ? texture->width() : -1, th = texture ? texture->height() : -1;
  if (lookup_.atlas == a && lookup_.sources == Widget::sourcesStamp() && lookup_.settings == settingsVersion_ &&
      lookup_.textureWidth == tw && lookup_.textureHeight == th) [[likely]]
    return lookup_;
  return LookUpAgain(a, tw, th);
}

const AtlasSprite::SpriteLookup& AtlasSprite::LookUpAgain(const ImageAtlas* a, int tw, int th) const {
  const Texture2D* texture = a->texture().get();
  lookup_ = {a, Widget::sourcesStamp(), settingsVersion_, tw, th, a->GetSprite(spriteName_)};
  if (const AtlasEntry* s = lookup_.sprite) {
    // Pixel rectangles are given from the texture's top-left; without a texture, the sprite's own extent.
    const float w = static_cast<float>(std::max(texture ? tw : s->x + s->width, 1));
    const float h = static_cast<float>(std::max(texture ? th : s->y + s->height, 1));
    lookup_.uv = {s->x / w, 1.0f - (s->y + s->height) / h, (s->x + s->width) / w, 1.0f - s->y / h};
    lookup_.texel = {1.0f / w, 1.0f / h};
  }
  return lookup_;
}

const AtlasEntry* AtlasSprite::GetAtlasSprite() const { return Lookup(CurrentAtlas()).sprite; }

void AtlasSprite::SetType(Type type) {
  type_ = type;
  SettingChanged();
}

void AtlasSprite::SetFillDirection(FillDirection direction) {
  fillDirection_ = direction;
  SettingChanged();
}

void AtlasSprite::SetFillAmount(float amount) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount == fillAmount_) return;
  fillAmount_ = amount;
  SettingChanged();
}

void AtlasSprite::SetInvert(bool invert) {
  invert_ = invert;
  SettingChanged();
}

void AtlasSprite::MakePixelPerfect() {
  if (const AtlasEntry* s = GetAtlasSprite()) SetDimensions(s->originWidth(), s->originHeight());
}

}  // namespace engine

namespace engine {
namespace {

glm::vec2 lerpUV(const glm::vec4& rect, const glm::vec4& uv, glm::vec2 p) {
  float fx = rect.z > rect.x ? (p.x - rect.x) / (rect.z - rect.x) : 0.0f;
  float fy = rect.w > rect.y ? (p.y - rect.y) / (rect.w - rect.y) : 0.0f;
  return {uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy};
}

// Where a ray from inside (or on the edge of) the rectangle leaves it.
glm::vec2 rayExit(const glm::vec4& rect, glm::vec2 origin, glm::vec2 dir) {
  float t = 1e30f;
  if (dir.x > 1e-6f) t = std::min(t, (rect.z - origin.x) / dir.x);
  if (dir.x < -1e-6f) t = std::min(t, (rect.x - origin.x) / dir.x);
  if (dir.y > 1e-6f) t = std::min(t, (rect.w - origin.y) / dir.y);
  if (dir.y < -1e-6f) t = std::min(t, (rect.y - origin.y) / dir.y);
  return origin + dir * t;
}

// A pie of the rectangle: from the start direction, clockwise (or counter-clockwise when
// inverted) through `sweep` radians, as a fan of triangles around the origin.
void addRadial(WidgetGeometry& out, const glm::vec4& rect, const glm::vec4& uv, glm::vec2 origin, float start,
               float sweep, bool counterClockwise, glm::u8vec4 colour) {
  constexpr float kTwoPi = 6.28318530718f;
  if (sweep <= 1e-5f) return;
  auto offset = [&](glm::vec2 v) {
    float theta = std::atan2(v.y, v.x);
    float off = counterClockwise ? theta - start : start - theta;
    return std::fmod(off + 2 * kTwoPi, kTwoPi);
  };
  auto direction = [&](float off) {
    float a = counterClockwise ? start + off : start - off;
    return glm::vec2(std::cos(a), std::sin(a));
  };
  std::vector<std::pair<float, glm::vec2>> points;
  points.push_back({0.0f, rayExit(rect, origin, direction(0.0f))});
  const glm::vec2 corners[4] = {{rect.x, rect.y}, {rect.x, rect.w}, {rect.z, rect.w}, {rect.z, rect.y}};
  for (glm::vec2 c : corners) {
    glm::vec2 v = c - origin;
    if (glm::dot(v, v) < 1e-6f) continue;
    float off = offset(v);
    if (off > 1e-4f && off < sweep - 1e-4f) points.push_back({off, c});
  }
  points.push_back({sweep, rayExit(rect, origin, direction(std::min(sweep, kTwoPi - 1e-4f)))});
  std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    glm::vec2 a = origin, b = points[i].second, c = points[i + 1].second;
    // Counter-clockwise winding either way, so nothing depends on face culling.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0) std::swap(b, c);
    const glm::vec2 q[4] = {a, b, c, c};
    const glm::vec2 t[4] = {lerpUV(rect, uv, a), lerpUV(rect, uv, b), lerpUV(rect, uv, c), lerpUV(rect, uv, c)};
    out.AddQuad(q, t, colour);
  }
}

}  // namespace

// Every vertex a sprite makes has its colour; most sprites are one quad.
bool AtlasSprite::FillColors(glm::u8vec4* colors, size_t count) const {
  const glm::u8vec4 colour = colorBytes();
  if (count == 4) [[likely]] {
    const glm::u8vec4 quad[4] = {colour, colour, colour, colour};
    std::memcpy(colors, quad, sizeof quad);
    return true;
  }
  WidgetGeometry::FillColor(colors, count, colour);
  return true;
}

[[gnu::always_inline]] inline glm::vec4 AtlasSprite::DrawnRect(const AtlasEntry* s) const {
  glm::vec4 rect = localRect();
  // Trimmed margins stay empty: the drawn part shrinks in proportion to the widget's size.
  if (s && s->hasPadding() && type_ != Type::Tiled) {
    float sx = (rect.z - rect.x) / std::max(s->originWidth(), 1);
    float sy = (rect.w - rect.y) / std::max(s->originHeight(), 1);
    rect = {rect.x + s->paddingLeft * sx, rect.y + s->paddingBottom * sy, rect.z - s->paddingRight * sx,
            rect.w - s->paddingTop * sy};
  }
  return rect;
}

namespace {

// Width and height as one word (the compiler reads the two neighbouring fields at once).
uint64_t SizeOf(const Texture& texture) {
  return static_cast<uint32_t>(texture.width()) | static_cast<uint64_t>(static_cast<uint32_t>(texture.height())) << 32;
}

}  // namespace

inline void AtlasSprite::KeepPositions(const glm::vec4& rect) const {
  PlacedQuad& q = placed_;
  q.positions[0] = {rect.x, rect.y, 0.0f};
  q.positions[1] = {rect.x, rect.w, 0.0f};
  q.positions[2] = {rect.z, rect.w, 0.0f};
  q.positions[3] = {rect.z, rect.y, 0.0f};
  q.shape = shapeVersion();
}

inline bool AtlasSprite::SourcesHold() const {
  const PlacedQuad& q = placed_;
  return q.released == Object::handlesReleased() && q.sources == Widget::sourcesStamp() &&
         (!q.texture || SizeOf(*q.texture) == q.textureSize);
}

[[gnu::always_inline]] inline bool AtlasSprite::WriteKept(PlacedRange& range) const {
  const PlacedQuad& q = placed_;
  range.texture = q.texture;
  range.material = q.material;
  range.Write(q.positions, q.uvs, 4, colorBytes());
  return true;
}

// One quad, as FillGeometry makes it for these types: what it derives is kept (placed_) while
// every change count it was derived from is as it was, and written with the colour of now.
bool AtlasSprite::FillInPlace(PlacedRange& range) const {
  if (range.count != 4) return false;
  if (!SourcesHold()) [[unlikely]]
    return FillInPlaceAgain(range);
  if (placed_.shape != shapeVersion()) [[unlikely]]
    return FillInPlaceResized(range);
  return WriteKept(range);
}

// After a change of the size or the pivot alone: the sprite found stays where it is while the
// atlas's sprites are as they were.
bool AtlasSprite::FillInPlaceResized(PlacedRange& range) const {
  KeepPositions(DrawnRect(placedSprite_));
  return WriteKept(range);
}

bool AtlasSprite::FillInPlaceAgain(PlacedRange& range) const {
  PlacedQuad& q = placed_;
  q.released = ~0ull;
  if (type_ != Type::Simple && type_ != Type::Sliced) return false;
  ImageAtlas* a = CurrentAtlas();
  const SpriteLookup& found = Lookup(a);
  const AtlasEntry* s = found.sprite;
  if (type_ == Type::Sliced && s && s->hasBorder()) return false;
  KeepQuad(a, s, DrawnRect(s), found.uv);
  return WriteKept(range);
}

void AtlasSprite::KeepQuad(ImageAtlas* a, const AtlasEntry* s, const glm::vec4& rect, const glm::vec4& uv) const {
  PlacedQuad& q = placed_;
  Texture2D* texture = s ? a->texture().get() : nullptr;
  q.texture = texture;
  q.textureSize = texture ? SizeOf(*texture) : 0;
  q.material = a ? a->spriteMaterial().get() : nullptr;
  placedSprite_ = s;
  q.uvs[0] = {uv.x, uv.y};
  q.uvs[1] = {uv.x, uv.w};
  q.uvs[2] = {uv.z, uv.w};
  q.uvs[3] = {uv.z, uv.y};
  q.sources = Widget::sourcesStamp();
  // The count the atlas was resolved at: a handle released after it must derive it again.
  q.released = atlasResolvedAt_;
  KeepPositions(rect);
}

void AtlasSprite::FillGeometry(WidgetGeometry& out) const {
  const glm::u8vec4 colour = colorBytes();
  ImageAtlas* a = CurrentAtlas();
  const SpriteLookup& found = Lookup(a);
  const AtlasEntry* s = found.sprite;
  // Without its sprite the rectangle is drawn in plain colour.
  out.texture = s ? a->texture().get() : nullptr;
  out.material = a ? a->spriteMaterial().get() : nullptr;
  const glm::vec4 uv = found.uv;
  float pixel = a ? a->pixelSize() : 1.0f;
  const glm::vec4 rect = DrawnRect(s);

  switch (type_) {
    case Type::Simple:
      // Kept for the fills in place that follow, as they would derive it.
      KeepQuad(a, s, rect, uv);
      out.AddQuad(rect, uv, colour);
      return;

    case Type::Sliced: {
      if (!s || !s->hasBorder()) {
        KeepQuad(a, s, rect, uv);
        out.AddQuad(rect, uv, colour);
        return;
      }
      float w = rect.z - rect.x, h = rect.w - rect.y;
      float bl = s->borderLeft * pixel, br = s->borderRight * pixel;
      float bb = s->borderBottom * pixel, bt = s->borderTop * pixel;
      // A widget smaller than its borders keeps their proportions.
      if (bl + br > w && bl + br > 0) {
        float k = w / (bl + br);
        bl *= k;
        br *= k;
      }
      if (bb + bt > h && bb + bt > 0) {
        float k = h / (bb + bt);
        bb *= k;
        bt *= k;
      }
      const float xs[4] = {rect.x, rect.x + bl, rect.z - br, rect.z};
      const float ys[4] = {rect.y, rect.y + bb, rect.w - bt, rect.w};
      const glm::vec2 d = found.texel;
      const float us[4] = {uv.x, uv.x + s->borderLeft * d.x, uv.z - s->borderRight * d.x, uv.z};
      const float vs[4] = {uv.y, uv.y + s->borderBottom * d.y, uv.w - s->borderTop * d.y, uv.w};
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
          if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
          out.AddQuad({xs[col], ys[row], xs[col + 1], ys[row + 1]}, {us[col], vs[row], us[col + 1], vs[row + 1]},
                      colour);
        }
      return;
    }

    case Type::Tiled: {
      float tileW = s ? s->width * pixel : rect.z - rect.x;
      float tileH = s ? s->height * pixel : rect.w - rect.y;
      if (tileW < 1 || tileH < 1) return;
      // Rows from the top, as the sprite's top-left is its origin; the last row and column are cut.
      for (float top = rect.w; top > rect.y + 1e-3f; top -= tileH) {
        float bottom = std::max(top - tileH, rect.y);
        float vBottom = uv.w - (uv.w - uv.y) * ((top - bottom) / tileH);
        for (float left = rect.x; left < rect.z - 1e-3f; left += tileW) {
          float right = std::min(left + tileW, rect.z);
          float uRight = uv.x + (uv.z - uv.x) * ((right - left) / tileW);
          out.AddQuad({left, bottom, right, top}, {uv.x, vBottom, uRight, uv.w}, colour);
        }
      }
      return;
    }

    case Type::Filled: {
      float f = fillAmount_;
      if (f <= 0.0f) return;
      constexpr float kPi = 3.14159265359f;
      switch (fillDirection_) {
        case FillDirection::Horizontal:
        case FillDirection::Vertical: {
          // Rectangles are (left, bottom, right, top): the fill moves one edge of its axis.
          const int lo = fillDirection_ == FillDirection::Horizontal ? 0 : 1, hi = lo + 2;
          glm::vec4 r = rect, t = uv;
          if (invert_) {
            r[lo] = rect[hi] - (rect[hi] - rect[lo]) * f;
            t[lo] = uv[hi] - (uv[hi] - uv[lo]) * f;
          } else {
            r[hi] = rect[lo] + (rect[hi] - rect[lo]) * f;
            t[hi] = uv[lo] + (uv[hi] - uv[lo]) * f;
          }
          out.AddQuad(r, t, colour);
          return;
        }
        case FillDirection::Radial90:
          // From the top edge round to the right, about the bottom-left corner.
          addRadial(out, rect, uv, {rect.x, rect.y}, kPi / 2, f * kPi / 2, invert_, colour);
          return;
        case FillDirection::Radial180:
          // From the left round over the top to the right, about the bottom edge's middle.
          addRadial(out, rect, uv, {(rect.x + rect.z) / 2, rect.y}, kPi, f * kPi, invert_, colour);
          return;
        case FillDirection::Radial360:
          // A clock hand from twelve o'clock.
          addRadial(out, rect, uv, {(rect.x + rect.z) / 2, (rect.y + rect.w) / 2}, kPi / 2, f * 2 * kPi, invert_,
                    colour);
          return;
      }
    }
  }
}

}  // namespace engine
