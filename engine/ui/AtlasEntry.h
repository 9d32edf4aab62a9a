#pragma once
// One sprite of an atlas: its pixel rectangle in the atlas texture (x, y from the top-left) and
// the transparent margins that were trimmed away when the atlas was packed.
#include <string>

namespace engine {

struct AtlasEntry {
  std::string name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Nine-slice borders, for sliced drawing.
  int borderLeft = 0;
  int borderRight = 0;
  int borderTop = 0;
  int borderBottom = 0;
  // Trim margins.
  int paddingLeft = 0;
  int paddingRight = 0;
  int paddingTop = 0;
  int paddingBottom = 0;

  bool hasPadding() const { return paddingLeft || paddingRight || paddingTop || paddingBottom; }
  bool hasBorder() const { return borderLeft || borderRight || borderTop || borderBottom; }
  // The sprite's size before trimming.
  int originWidth() const { return width + paddingLeft + paddingRight; }
  int originHeight() const { return height + paddingTop + paddingBottom; }
  bool operator==(const AtlasEntry&) const = default;
};

}  // namespace engine
