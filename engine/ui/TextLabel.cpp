#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/assets/Resources.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/render/Texture2D.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/Unicode.h"
#include "engine/ui/WidgetGeometry.h"

namespace engine {

bool TextLabel::Arabic = false;

namespace {
TextLabel::AwakeHook& awakeHook() {
  static TextLabel::AwakeHook hook;
  return hook;
}
TextLabel::TextProcessor& textProcessor() {
  static TextLabel::TextProcessor processor;
  return processor;
}
SymbolSource& symbolSource() {
  static SymbolSource source;
  return source;
}
std::shared_ptr<TrueTypeFont>& defaultFontSlot() {
  static std::shared_ptr<TrueTypeFont> font;
  return font;
}
std::optional<std::vector<std::shared_ptr<TrueTypeFont>>>& fallbackSlot() {
  static std::optional<std::vector<std::shared_ptr<TrueTypeFont>>> fonts;
  return fonts;
}
uint64_t sourcesRevision = 1;

// Bit for bit, so that a quad rebuilt from its rectangle has exactly its corners.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
// Whether a quad (corners bottom-left, top-left, top-right, bottom-right) is the axis-aligned
// rectangle of its first and third corners, and its UVs likewise.
bool IsRectangle(const TextQuad& q) {
  auto rectangle = [](const glm::vec2 (&c)[4]) {
    return SameBits(c[0].x, c[1].x) && SameBits(c[2].x, c[3].x) && SameBits(c[0].y, c[3].y) && SameBits(c[1].y, c[2].y);
  };
  return rectangle(q.corners) && rectangle(q.uv);
}

// The one glyph atlas, asked for on every fill and layout check: found once.
[[gnu::always_inline]] inline GlyphAtlas& SharedAtlas() {
  static GlyphAtlas& atlas = GlyphAtlas::Shared();
  return atlas;
}

// A built-in font, looked up once per resources folder (looking it up touches the disk). Asked
// on every layout check, so the folder's path is built only when its version moved.
struct BuiltinEntry {
  bool looked = false;
  uint64_t folderVersion = 0;
  std::string folder;
  std::shared_ptr<TrueTypeFont> font;
};
// A fixed entry for each built-in name, no map lookup (and no guard of a local static).
BuiltinEntry builtinFont, builtinFallback;
std::unordered_map<std::string, BuiltinEntry> otherBuiltins;

const std::shared_ptr<TrueTypeFont>& BuiltinFont(const char* name) {
  BuiltinEntry& e = name == TextLabel::kBuiltinFontName           ? builtinFont
                    : name == TextLabel::kBuiltinFallbackFontName ? builtinFallback
                                                                  : otherBuiltins[name];
  const uint64_t version = Resources::folderVersion();
  if (e.looked && e.folderVersion == version) return e.font;
  e.folderVersion = version;
  std::string folder = Resources::folder();
  if (!e.looked || e.folder != folder) {
    e.looked = true;
    e.folder = std::move(folder);
    e.font = Resources::Locate(name).empty() ? nullptr : Resources::GetBuiltinFont(name);
  }
  return e.font;
}

glm::u8vec4 Tint(glm::u8vec4 c, const glm::vec4& tint, bool rgb) {
  // Rounds half away from zero as lround does (the product is never negative, and adding the
  // half in double is exact), without its library call; a NaN factor counts as 0.
  auto mul = [](uint8_t v, float f) {
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(v * std::min(1.0f, std::max(0.0f, f))) + 0.5));
  };
  if (rgb) return {mul(c.r, tint.r), mul(c.g, tint.g), mul(c.b, tint.b), mul(c.a, tint.a)};
  return {c.r, c.g, c.b, mul(c.a, tint.a)};
}

// The glyphs of a label mostly share one colour: the last tint is kept for the next glyph.
struct TintCache {
  const glm::vec4& tint;
  uint32_t in = 0;
  glm::u8vec4 out{0};
  bool rgb = false, held = false;
  explicit TintCache(const glm::vec4& t) : tint(t) {}
  glm::u8vec4 operator()(glm::u8vec4 c, bool tinted) {
    uint32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    if (!held || bits != in || tinted != rgb) {
      in = bits;
      rgb = tinted;
      out = Tint(c, tint, tinted);
      held = true;
    }
    return out;
  }
};
}  // namespace

void TextLabel::SetArabic(bool on) {
  if (Arabic == on) return;
  Arabic = on;
  TextSourcesChanged();
}

void TextLabel::SetSymbolSource(SymbolSource source) {
  symbolSource() = std::move(source);
  TextSourcesChanged();
}

void TextLabel::SetDefaultFont(std::shared_ptr<TrueTypeFont> font) {
  defaultFontSlot() = std::move(font);
  TextSourcesChanged();
}

namespace {
// The default font without a count of its holders (asked on every layout check).
const TrueTypeFont* DefaultFontPointer() {
  if (const auto& set = defaultFontSlot()) return set.get();
  return BuiltinFont(TextLabel::kBuiltinFontName).get();
}
}  // namespace

std::shared_ptr<TrueTypeFont> TextLabel::defaultFont() {
  if (defaultFontSlot()) return defaultFontSlot();
  return BuiltinFont(kBuiltinFontName);
}

void TextLabel::SetFallbackFonts(std::vector<std::shared_ptr<TrueTypeFont>> fonts) {
  fallbackSlot() = std::move(fonts);
  TextSourcesChanged();
}

std::vector<std::shared_ptr<TrueTypeFont>> TextLabel::fallbackFonts() {
  if (fallbackSlot()) return *fallbackSlot();
  const auto& builtIn = BuiltinFont(kBuiltinFallbackFontName);
  if (!builtIn) return {};
  return {builtIn};
}

void TextLabel::TextSourcesChanged() {
  ++sourcesRevision;
  // Panels fill a widget again when its texture changed: this reaches every label at once.
  GlyphAtlas::Shared().texture()->Apply();
}

void TextLabel::SetAwakeHook(AwakeHook hook) { awakeHook() = std::move(hook); }
void TextLabel::SetTextProcessor(TextProcessor processor) {
  textProcessor() = std::move(processor);
  TextSourcesChanged();
}

void TextLabel::Awake() {
  if (auto& hook = awakeHook()) hook(*this, bitmapFont_);
}

void TextLabel::SetText(std::string text) {
  if (text_ == text) return;
  text_ = std::move(text);
  SettingChanged();
}

void TextLabel::SetTrueTypeFont(std::shared_ptr<TrueTypeFont> font) {
  trueTypeFont_ = std::move(font);
  SettingChanged();
}

void TextLabel::SetBitmapFont(std::shared_ptr<AtlasFont> font) {
  bitmapFont_ = std::move(font);
  SettingChanged();
}

void TextLabel::SetFontSize(int size) {
  size = std::clamp(size, 1, 256);
  if (size == fontSize_) return;
  fontSize_ = size;
  SettingChanged();
}

void TextLabel::SetOverflow(Overflow overflow) {
  overflow_ = overflow;
  SettingChanged();
}

void TextLabel::SetAlignment(Alignment alignment) {
  alignment_ = alignment;
  SettingChanged();
}

void TextLabel::SetSpacing(int x, int y) {
  spacingX_ = x;
  spacingY_ = y;
  SettingChanged();
}

void TextLabel::SetMaxLineCount(int lines) {
  maxLineCount_ = std::max(lines, 0);
  SettingChanged();
}

void TextLabel::SetIsArabic(bool on) {
  if (isArabic_ == on) return;
  isArabic_ = on;
  SettingChanged();
}

void TextLabel::SetSupportEmoji(bool on) {
  if (supportEmoji_ == on) return;
  supportEmoji_ = on;
  SettingChanged();
}

void TextLabel::SetSupportEncoding(bool on) {
  if (supportEncoding_ == on) return;
  supportEncoding_ = on;
  SettingChanged();
}

void TextLabel::SetEffectStyle(Effect effect) {
  if (effectStyle_ == effect) return;
  effectStyle_ = effect;
  SettingChanged();
}

void TextLabel::SetEffectColor(const glm::vec4& colour) {
  if (effectColor_ == colour) return;
  effectColor_ = colour;
  SettingChanged();
}

void TextLabel::SetEffectDistance(const glm::vec2& distance) {
  if (effectDistance_ == distance) return;
  effectDistance_ = distance;
  SettingChanged();
}

std::shared_ptr<TrueTypeFont> TextLabel::drawFont() const { return trueTypeFont_ ? trueTypeFont_ : defaultFont(); }

TextLabel::LayoutFields TextLabel::CurrentFields() const {
  LayoutFields k;
  k.font = trueTypeFont_ ? trueTypeFont_.get() : DefaultFontPointer();
  k.fontSize = fontSize_;
  k.width = width();
  k.height = height();
  k.spacingX = spacingX_;
  k.spacingY = spacingY_;
  k.maxLines = maxLineCount_;
  k.pivot = pivot();
  k.overflow = overflow_;
  k.alignment = alignment_;
  k.rightToLeft = rightToLeft();
  k.emoji = supportEmoji_;
  k.encoding = supportEncoding_;
  k.effect = effectStyle_;
  k.effectColor = effectColor_;
  k.effectDistance = effectDistance_;
  k.sources = sourcesRevision;
  return k;
}

void TextLabel::CurrentKey(LayoutKey& k) const {
  k.text = text_;
  k.fallbacks.clear();
  if (const auto& fonts = fallbackSlot()) {
    for (const auto& f : *fonts) k.fallbacks.push_back(f.get());
  } else if (const auto& builtIn = BuiltinFont(kBuiltinFallbackFontName)) {
    k.fallbacks.push_back(builtIn.get());
  }
  k.fields = CurrentFields();
}

bool TextLabel::KeyMatches(const LayoutKey& k) const {
  if (!(k.fields == CurrentFields()) || k.text != text_) return false;
  if (const auto& fonts = fallbackSlot()) {
    if (k.fallbacks.size() != fonts->size()) return false;
    for (size_t i = 0; i < fonts->size(); ++i)
      if (k.fallbacks[i] != (*fonts)[i].get()) return false;
    return true;
  }
  const auto& builtIn = BuiltinFont(kBuiltinFallbackFontName);
  return builtIn ? k.fallbacks.size() == 1 && k.fallbacks[0] == builtIn.get() : k.fallbacks.empty();
}

TextSettings TextLabel::Settings() const {
  TextSettings s;
  s.font = drawFont();
  s.fallbackFonts = fallbackFonts();
  s.fontSize = fontSize_;
  s.region = {static_cast<float>(width()), static_cast<float>(height())};
  s.overflow = static_cast<TextSettings::Overflow>(overflow_);
  s.spacingX = spacingX_;
  s.spacingY = spacingY_;
  s.maxLines = maxLineCount_;
  s.encoding = supportEncoding_;
  s.effect = static_cast<TextSettings::Effect>(effectStyle_);
  s.effectColor = effectColor_;
  s.effectDistance = effectDistance_;
  if (supportEmoji_) s.symbols = symbolSource();
  const glm::vec2 p = pivotOffset();
  using A = TextSettings::Alignment;
  switch (alignment_) {
    case Alignment::Automatic: s.alignment = p.x < 0.25f ? A::Left : p.x > 0.75f ? A::Right : A::Center; break;
    case Alignment::Left: s.alignment = A::Left; break;
    case Alignment::Center: s.alignment = A::Center; break;
    case Alignment::Right: s.alignment = A::Right; break;
    case Alignment::Justified: s.alignment = A::Justified; break;
  }
  // Right-to-left text mirrors its automatic alignment: it starts at the right.
  if (alignment_ == Alignment::Automatic && rightToLeft() && s.alignment == A::Left) s.alignment = A::Right;
  using V = TextSettings::VerticalAlignment;
  s.vertical = p.y > 0.75f ? V::Top : p.y < 0.25f ? V::Bottom : V::Middle;
  return s;
}

inline TextLabel::InputsStamp TextLabel::CurrentStamp() const {
  return {shapeVersion(), settingsVersion_, Arabic, sourcesRevision, Resources::folderVersion()};
}

// Asked on every fill (inline there): the layout is made again only when something it depends
// on changed.
[[gnu::always_inline]] inline const TextLabel::Layout& TextLabel::EnsureLayout() const {
  if (layout_.serial && layout_.atlasGeneration == SharedAtlas().generation()) [[likely]] {
    // No setter of the label or of its size and pivot ran, and nothing every label reads moved:
    // the layout stands without comparing the settings it was made from.
    // Compared count by count with the live ones; the stamp is made and stored only when one
    // moved (a struct made on the stack and copied stalls its loads on every fill).
    const InputsStamp& was = layout_.stamp;
    const bool same = was.shape == shapeVersion() && was.settings == settingsVersion_ && was.arabic == Arabic &&
                      was.sources == sourcesRevision && was.folder == Resources::folderVersion();
    if (same || KeyMatches(layout_.key)) [[likely]] {
      if (!same) layout_.stamp = CurrentStamp();
      layout_.geometryVersion = geometryVersion();
      return layout_;
    }
  }
  return LayOut();
}

const TextLabel::Layout& TextLabel::LayOut() const {
  GlyphAtlas& atlas = SharedAtlas();
  Layout layout;
  layout.stamp = CurrentStamp();
  CurrentKey(layout.key);
  TextSettings settings = Settings();
  // Runs shaped to measure the text are shaped once: building (and the next layout of the same
  // text, in another size) finds them.
  shapes_.BeginLayout();
  WrappedText wrapped = TextLayout::Wrap(unicode::Utf8ToUtf32(text_), settings, &shapes_);
  layout.processed = unicode::Utf32ToUtf8(wrapped.text);
  layout.pixelSize = wrapped.pixelSize;
  std::u32string laidOut;
  if (auto& processor = textProcessor()) {
    layout.processed = processor(*this, layout.processed);
    laidOut = unicode::Utf8ToUtf32(layout.processed);
  } else {
    // The wrapped text holds only what decoding gave, so its UTF-8 decodes back to itself.
    laidOut = std::move(wrapped.text);
  }
  // A glyph atlas that filled up while building starts over: build once more in the new one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    layout.mesh = TextLayout::Build(laidOut, wrapped.pixelSize, settings, localRect(), atlas, &shapes_);
    if (layout.mesh.atlasGeneration != 0) break;
  }
  layout.atlasGeneration = layout.mesh.atlasGeneration;
  const std::vector<TextQuad>& quads = layout.mesh.quads;
  // Into the storage of the layout this one replaces.
  if (layout_.serial) {
    layout.rects = std::move(layout_.rects);
    layout.corners = std::move(layout_.corners);
    layout.uvs = std::move(layout_.uvs);
  }
  layout.vertexCount = static_cast<uint32_t>(quads.size() * 4);
  layout.rectangles = std::all_of(quads.begin(), quads.end(), [](const TextQuad& q) { return IsRectangle(q); });
  layout.rects.clear();
  layout.corners.clear();
  layout.uvs.clear();
  if (layout.rectangles) {
    layout.rects.resize(quads.size() * 2);
    for (size_t i = 0; i < quads.size(); ++i) {
      const TextQuad& q = quads[i];
      layout.rects[2 * i] = {q.corners[0], q.corners[2]};
      layout.rects[2 * i + 1] = {q.uv[0], q.uv[2]};
    }
  } else {
    layout.corners.resize(quads.size() * 4);
    layout.uvs.resize(quads.size() * 4);
    for (size_t i = 0; i < quads.size(); ++i) {
      const TextQuad& q = quads[i];
      std::memcpy(layout.corners.data() + 4 * i, q.corners, sizeof q.corners);
      std::memcpy(layout.uvs.data() + 4 * i, q.uv, sizeof q.uv);
    }
  }
  layout.uniform = layout.mesh.effectQuads == 0 && !quads.empty() &&
                   std::all_of(quads.begin(), quads.end(), [&](const TextQuad& q) {
                     return q.color == quads[0].color && q.tinted == quads[0].tinted;
                   });
  static uint64_t serials = 0;
  layout.serial = ++serials;
  layout.geometryVersion = geometryVersion();
  layout_ = std::move(layout);
  return layout_;
}

std::string TextLabel::processedText() const {
  if (drawFont()) return EnsureLayout().processed;
  auto& processor = textProcessor();
  return processor ? processor(*this, text_) : text_;
}

glm::vec2 TextLabel::printedSize() const { return EnsureLayout().mesh.printedSize; }
int TextLabel::finalFontSize() const { return EnsureLayout().pixelSize; }

void TextLabel::ProcessText() {
  if (overflow_ == Overflow::ResizeFreely || overflow_ == Overflow::ResizeHeight) {
    glm::vec2 size = EnsureLayout().mesh.printedSize;
    int w = overflow_ == Overflow::ResizeFreely ? static_cast<int>(std::ceil(size.x)) : width();
    SetDimensions(w, static_cast<int>(std::ceil(size.y)));
  }
  EnsureLayout();
}

void TextLabel::Update() {
  if (overflow_ != Overflow::ResizeFreely && overflow_ != Overflow::ResizeHeight) return;
  if (layout_.serial && (layout_.stamp == CurrentStamp() || KeyMatches(layout_.key))) return;
  ProcessText();
}

[[gnu::always_inline]] inline glm::u8vec4 TextLabel::UniformColor(const Layout& layout, const glm::vec4& colour) {
  const Layout& l = layout;
  if (!l.tintHeld || std::memcmp(&l.tintOf, &colour, sizeof colour) != 0) {
    const TextQuad& q = layout.mesh.quads[0];
    l.tinted = Tint(q.color, colour, q.tinted);
    l.tintOf = colour;
    l.tintHeld = true;
  }
  return l.tinted;
}

void TextLabel::TintEach(const Layout& layout, const glm::vec4& colour, glm::u8vec4* colors) {
  TintCache tint(colour);
  const std::vector<TextQuad>& quads = layout.mesh.quads;
  for (size_t i = 0; i < quads.size(); ++i, colors += 4)
    WidgetGeometry::FillColor(colors, 4, tint(quads[i].color, i >= layout.mesh.effectQuads && quads[i].tinted));
}

void TextLabel::FillGeometry(WidgetGeometry& out) const {
  // Glyphs and emoji are drawn from the one shared glyph atlas.
  out.texture = SharedAtlas().texture().get();
  filledFrom_ = 0;
  if ((!trueTypeFont_ && !DefaultFontPointer()) || text_.empty()) return;
  const Layout& layout = EnsureLayout();
  const size_t n = layout.vertexCount;
  WidgetGeometry::QuadsAt at = out.AppendQuads(n / 4);
  if (layout.rectangles) {
    for (size_t i = 0; i < n / 4; ++i) {
      const glm::vec4 r = layout.rects[2 * i], u = layout.rects[2 * i + 1];
      glm::vec3* p = at.positions + 4 * i;
      p[0] = {r.x, r.y, 0.0f};
      p[1] = {r.x, r.w, 0.0f};
      p[2] = {r.z, r.w, 0.0f};
      p[3] = {r.z, r.y, 0.0f};
      glm::vec2* t = at.uvs + 4 * i;
      t[0] = {u.x, u.y};
      t[1] = {u.x, u.w};
      t[2] = {u.z, u.w};
      t[3] = {u.z, u.y};
    }
  } else {
    for (size_t v = 0; v < n; ++v) at.positions[v] = glm::vec3(layout.corners[v], 0.0f);
    if (n) std::memcpy(at.uvs, layout.uvs.data(), n * sizeof(glm::vec2));
  }
  if (layout.uniform) WidgetGeometry::FillColor(at.colors, n, UniformColor(layout, color()));
  else TintEach(layout, color(), at.colors);
  filledFrom_ = layout.serial;
}

bool TextLabel::FillInPlace(PlacedRange& range) const {
  if ((!trueTypeFont_ && !DefaultFontPointer()) || text_.empty()) return false;
  const Layout& layout = EnsureLayout();
  const size_t n = layout.vertexCount;
  if (n != range.count) return false;
  range.texture = SharedAtlas().texture().get();
  range.material = nullptr;
  // The positions are the layout's: a move has them made again by FillGeometry, a copy.
  range.localKept = false;
  const glm::u8vec4 colour = layout.uniform ? UniformColor(layout, color()) : glm::u8vec4(0);
  if (layout.rectangles) range.WriteRects(layout.rects.data(), n / 4, colour);
  else range.WriteFlat(layout.corners.data(), layout.uvs.data(), n, colour);
  if (!layout.uniform) TintEach(layout, color(), range.colors);
  filledFrom_ = layout.serial;
  return true;
}

bool TextLabel::FillColors(glm::u8vec4* colors, size_t count) const {
  // Only the layout the last fill drew, while nothing it depends on was said to change.
  if (!filledFrom_ || layout_.serial != filledFrom_ || layout_.geometryVersion != geometryVersion() ||
      layout_.key.fields.sources != sourcesRevision || layout_.atlasGeneration != SharedAtlas().generation())
    return false;
  if (layout_.vertexCount != count) return false;
  if (layout_.uniform) WidgetGeometry::FillColor(colors, count, UniformColor(layout_, color()));
  else TintEach(layout_, color(), colors);
  return true;
}

}  // namespace engine
