#pragma once
// The default sprite renderer: the sprite's world-space grid is a member of the shared mesh of
// its texture, shader and queue offset. It joins that group at the first Refresh after any
// change of grid or material, and copies only what changed.
#include "client/sprites/RectsGroup.h"
#include "client/sprites/IRects.h"
#include "client/sprites/RenderForSprite.h"
#include "engine/core/Object.h"

namespace HelpLuaCommon::Sprites {

class MySprite;

class BatchForSprite final : public RenderForSprite, public IRects {
 public:
  explicit BatchForSprite(MySprite& sprite) : sprite_(sprite) {}
  ~BatchForSprite() override;

  RectsGroup* group() const { return group_.Get(); }

  // RenderForSprite
  void ChangeGrid() override;
  void Refresh() override;
  bool UpdateVertices() override;
  void UpdateLocalMatrix() override;
  void UpdateMaterial() override;
  void Destroy() override { Leave(); }
  void Disable() override { Leave(); }
  bool Settled() const override { return startIndex_ >= 0; }

  // IRects
  int32_t Segments() const override;
  int32_t StartIndex() const override { return startIndex_; }
  void SetStartIndex(int32_t index) override;
  void FillVertices(std::vector<glm::vec3>& vertices) override;
  void FillUVs(std::vector<glm::vec2>& uvs) override;
  void FillUV2s(std::vector<glm::vec2>&) override {}
  void FillColor(std::vector<glm::vec4>& colors) override;
  void AddTriangles(std::vector<int>& triangles) override;
  engine::Transform* FollowedTransform() const override;
  int32_t LocalPointCount() const override;
  void FillLocal(std::vector<glm::vec3>& local) override;

 private:
  void Leave();
  // The world vertices from the transform when it moved; true when they changed.
  bool ComputeWorld();

  MySprite& sprite_;
  int32_t startIndex_ = -1;
  engine::Ref<RectsGroup> group_;
  bool hadGroup_ = false;  // a group was chosen, so losing it means a scene change took it
};

}  // namespace HelpLuaCommon::Sprites
