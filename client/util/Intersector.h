#pragma once
// A shape of the quadtree: it knows whether it touches a rectangle and whether another shape is
// the very same shape.

struct RectInt;

class Intersector {
 public:
  virtual ~Intersector() = default;
  virtual bool Intersect(const RectInt& rect) const = 0;
  virtual bool IsSame(const Intersector& other) const = 0;
};

