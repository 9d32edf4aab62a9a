#pragma once
// The common base of path lines and ground rectangles: a member of a RectsGroup whose quads
// form one strip (each quad joins point pair k to pair k + 1). A group keeps its members alive,
// so a line a script let go of keeps drawing until it leaves its group.
#include "client/sprites/RectsGroup.h"
#include <memory>

#include "client/sprites/IRects.h"
#include "engine/core/Object.h"

namespace HelpLuaCommon::Sprites {


class Rects : public IRects, public std::enable_shared_from_this<Rects> {
 public:
  ~Rects() override;

  int32_t StartIndex() const override { return startIndex_; }
  void SetStartIndex(int32_t index) override { startIndex_ = index; }
  void FillVertices(std::vector<glm::vec3>&) override {}
  void FillUVs(std::vector<glm::vec2>&) override {}
  void FillUV2s(std::vector<glm::vec2>&) override {}
  void FillColor(std::vector<glm::vec4>&) override {}
  void AddTriangles(std::vector<int>& triangles) override;
  std::shared_ptr<void> KeepAlive() override;

  bool InGroup() const { return startIndex_ >= 0; }
  // Joins (on) or leaves (off) the group when that changes membership.
  void SetMembership(bool on);

 protected:
  explicit Rects(RectsGroup* group) : group_(group) {}
  engine::Ref<RectsGroup> group_;

 private:
  int32_t startIndex_ = -1;
};

}  // namespace HelpLuaCommon::Sprites
