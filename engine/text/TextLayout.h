#pragma once
// Lays text out for a label, in two steps so that a caller can convert the wrapped text in
// between (right-to-left shaping works on wrapped lines):
//   Wrap  breaks the text into lines that fit the region and picks the pixel size (shrinking
//         the font when the overflow mode asks for it); line feeds mark the lines.
//   Build turns wrapped text into textured quads from the shared glyph atlas: shaped glyphs
//         (kerning, ligatures), inline emoji symbols, markup colours and styles, spacing,
//         alignment and the shadow or outline effect.
// Coordinates are pixels in the label's plane, y up.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class GlyphAtlas;
class ShapeCache;
class Texture2D;
class TrueTypeFont;

// A picture drawn in place of a character (an emoji): a sprite rectangle of a texture kept in
// memory (x, y from the top-left), its trimmed margins and its scale against the font.
struct TextSymbol {
  std::shared_ptr<Texture2D> texture;
  int x = 0, y = 0, width = 0, height = 0;
  int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  float scale = 1.0f;
};
using SymbolSource = std::function<std::optional<TextSymbol>(char32_t code)>;

struct TextSettings {
  enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
  enum class Alignment { Left, Center, Right, Justified };
  enum class VerticalAlignment { Top, Middle, Bottom };
  enum class Effect { None, Shadow, Outline, Outline8 };

  std::shared_ptr<TrueTypeFont> font;
  // Fonts that draw the characters `font` has no glyph for, tried in order (line metrics stay
  // those of `font`).
  std::vector<std::shared_ptr<TrueTypeFont>> fallbackFonts;
  int fontSize = 16;
  glm::vec2 region{100.0f, 100.0f};  // width and height available
  Overflow overflow = Overflow::ShrinkContent;
  Alignment alignment = Alignment::Left;
  VerticalAlignment vertical = VerticalAlignment::Top;
  int spacingX = 0;
  int spacingY = 0;
  int maxLines = 0;       // 0: no limit
  bool encoding = true;   // markup tags are read (otherwise drawn as text)
  glm::vec4 color{1.0f};
  Effect effect = Effect::None;
  glm::vec4 effectColor{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec2 effectDistance{1.0f, 1.0f};
  SymbolSource symbols;   // empty: no emoji
};

struct WrappedText {
  std::u32string text;         // lines separated by line feeds; tags kept
  int pixelSize = 0;           // the size the text was fitted at
  int lineCount = 0;
  glm::vec2 printedSize{0.0f};  // width of the widest line, height of all lines
};

// One textured quad: corners bottom-left, top-left, top-right, bottom-right.
struct TextQuad {
  glm::vec2 corners[4];
  glm::vec2 uv[4];
  glm::u8vec4 color;
  bool tinted = true;  // false for symbols, which keep their own colours under a tint
};

struct TextMesh {
  std::vector<TextQuad> quads;
  size_t effectQuads = 0;  // the first quads are the effect's copies
  glm::vec2 printedSize{0.0f};
  uint64_t atlasGeneration = 0;  // the glyph atlas generation the UVs belong to
};

// Both steps shape through `cache` when one is given: a caller that keeps one for a text (and
// calls its BeginLayout before each layout) has each run shaped once, not once per step.
class TextLayout {
 public:
  static WrappedText Wrap(std::u32string_view text, const TextSettings& settings, ShapeCache* cache = nullptr);
  // rect: (left, bottom, right, top) of the label.
  static TextMesh Build(std::u32string_view wrapped, int pixelSize, const TextSettings& settings,
                        const glm::vec4& rect, GlyphAtlas& atlas, ShapeCache* cache = nullptr);
};

}  // namespace engine
