#pragma once
// An axis-aligned integer rectangle. Edges are computed in 64 bits, so a rectangle near the
// ends of the 32-bit range never wraps around.
#include <cstdint>

#include "client/util/Intersector.h"

struct RectInt final : Intersector {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;

  RectInt() = default;
  RectInt(int32_t l, int32_t t, int32_t w, int32_t h) : left(l), top(t), width(w), height(h) {}

  int64_t Right() const { return int64_t{left} + width; }
  int64_t Bottom() const { return int64_t{top} + height; }
  float X() const { return static_cast<float>(left + static_cast<double>(width) * 0.5); }
  float Y() const { return static_cast<float>(top + static_cast<double>(height) * 0.5); }

  // The open areas overlap: rectangles that only share an edge do not intersect.
  bool Intersect(const RectInt& o) const override {
    return left < o.Right() && o.left < Right() && top < o.Bottom() && o.top < Bottom();
  }
  bool IsSame(const Intersector& other) const override;
  bool operator==(const RectInt& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

