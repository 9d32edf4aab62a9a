#pragma once
// Turns a run of code points into positioned glyphs of one face with HarfBuzz: kerning and
// ligatures apply. Runs are drawn left to right: text for right-to-left display arrives
// already in display order (RightToLeftShaper), so it is never reversed again here.
#include <cstddef>
#include <cstdint>
#include <string>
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
  // The same glyphs, appended to `out`.
  static void ShapeInto(const FontFace& face, std::u32string_view run, std::vector<ShapedGlyph>& out);
};

// The shaped runs of a text's recent layouts, so that laying the same text out again (measured
// for line breaking, then built; or built again in a new size) shapes each run once. A run is
// known by its code points, its font and its pixel size (shaping takes nothing else). Runs that
// neither the current layout nor the one before it used are forgotten at `BeginLayout`.
class ShapeCache {
 public:
  // Appends the run's glyphs in the face to `out`, shaping them only when not kept.
  void Shape(const FontFace& face, std::u32string_view run, std::vector<ShapedGlyph>& out);
  // A new layout of the text starts.
  void BeginLayout();
  size_t size() const { return entries_.size(); }
  size_t shapedCount() const { return shaped_; }  // runs shaped (not found) so far

 private:
  struct Entry {
    int fontId = 0;
    int pixelSize = 0;
    size_t hash = 0;
    std::u32string run;
    std::vector<ShapedGlyph> glyphs;
    uint64_t lastLayout = 0;
  };
  // Enough for a few lines of a label; a longer text's further runs are shaped each time.
  static constexpr size_t kMaxEntries = 64;
  std::vector<Entry> entries_;
  uint64_t layout_ = 1;
  size_t shaped_ = 0;
};

}  // namespace engine
