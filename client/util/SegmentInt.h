#pragma once
// An integer line segment; it touches a rectangle when it meets its closed box.
#include <cstdint>

#include "client/util/Intersector.h"

struct SegmentInt final : Intersector {
  int32_t fromX = 0;
  int32_t fromY = 0;
  int32_t toX = 0;
  int32_t toY = 0;

  SegmentInt() = default;
  SegmentInt(int32_t fx, int32_t fy, int32_t tx, int32_t ty) : fromX(fx), fromY(fy), toX(tx), toY(ty) {}

  // Liang-Barsky clipping against the closed box, so an end point on an edge or corner counts.
  bool Intersect(const RectInt& rect) const override;
  bool IsSame(const Intersector& other) const override;
};

