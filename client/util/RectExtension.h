#pragma once
// Point-in-rectangle tests, with and without the edges. A rectangle is any type with
// xMin/yMin/xMax/yMax, as fields or as accessors; a point has x and y.
#include <glm/glm.hpp>

namespace HelpLuaCommon {

class RectExtension {
 public:
  template <class Rect, class Point = glm::vec2>
  static bool ContainsIncludeEdge(const Rect& r, const Point& p) {
    return XMin(r) <= p.x && p.x <= XMax(r) && YMin(r) <= p.y && p.y <= YMax(r);
  }
  template <class Rect, class Point = glm::vec2>
  static bool ContainsExcludeEdge(const Rect& r, const Point& p) {
    return XMin(r) < p.x && p.x < XMax(r) && YMin(r) < p.y && p.y < YMax(r);
  }

 private:
  template <class R>
  static float XMin(const R& r) {
    if constexpr (requires { r.xMin(); }) return r.xMin(); else return r.xMin;
  }
  template <class R>
  static float YMin(const R& r) {
    if constexpr (requires { r.yMin(); }) return r.yMin(); else return r.yMin;
  }
  template <class R>
  static float XMax(const R& r) {
    if constexpr (requires { r.xMax(); }) return r.xMax(); else return r.xMax;
  }
  template <class R>
  static float YMax(const R& r) {
    if constexpr (requires { r.yMax(); }) return r.yMax(); else return r.yMax;
  }
};

}  // namespace HelpLuaCommon
