#pragma once
// Turns a run of code points into positioned glyphs of one face with HarfBuzz: kerning and
// ligatures apply. Runs are drawn left to right: text for right-to-left display arrives
// already in display order (RightToLeftShaper), so it is never reversed again here.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class FontFace;

struct ShapedGlyph {
  uint32_t glyph = 0;     // glyph index in the face (0: the font has none)
  uint32_t cluster = 0;   // index in the run of the first character this glyph draws
  float advance = 0;      // pixels to the next glyph
  float offsetX = 0, offsetY = 0;
};

class TextShaper {
 public:
  static std::vector<ShapedGlyph> Shape(const FontFace& face, std::u32string_view run);
};

}  // namespace engine
