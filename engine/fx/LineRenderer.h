/*
 * Stores a line's points and widths as plain values, with no clamping of the widths. The point
 * list gets its size from SetPositionCount, which has to come first because SetPosition cannot
 * grow the list.
 */
#pragma once
// A line through points in world space, with a width from start to end.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  std::string_view TypeName() const override { return "LineRenderer"; }
  bool IsA(std::string_view typeName) const override { return typeName == "LineRenderer" || Renderer::IsA(typeName); }

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // A negative count empties the line. Shrinking drops points from the end; growing keeps the
  // existing ones but may move the storage that positions() refers to.
  void SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : static_cast<size_t>(count)); }
  // Out-of-range indices are ignored (reads give the origin).
  void SetPosition(int index, const glm::vec3& p);
  glm::vec3 GetPosition(int index) const;
  const std::vector<glm::vec3>& positions() const { return positions_; }
  float startWidth() const { return startWidth_; }
  void SetStartWidth(float w) { startWidth_ = w; }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float w) { endWidth_ = w; }
  float widthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float m) { widthMultiplier_ = m; }
  static void RegisterComponentType();

 private:
  // Parentheses matter here: two points, both at the origin.
  std::vector<glm::vec3> positions_ = std::vector<glm::vec3>(2, glm::vec3(0.0f));
  float startWidth_ = 1.0f;
  float endWidth_ = 1.0f;
  float widthMultiplier_ = 1.0f;
};

}  // namespace engine
