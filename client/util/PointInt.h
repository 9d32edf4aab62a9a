#pragma once
// A plain integer point.
#include <cstdint>

struct PointInt {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PointInt&) const = default;
};

