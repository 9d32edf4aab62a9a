#pragma once
// A component that shows one image resource as a flat, optionally subdivided quad in its
// object's local XY plane, centred on the origin. It owns the grid (vertices, texture
// coordinates, one colour per point), keeps three dirty flags and each frame pushes what
// changed to its renderer: by default a member of a shared batched mesh (BatchForSprite), on
// request a mesh of its own (MeshForSprite). Nothing draws until it has an image and a sizing rule.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "client/assets/ImageRes.h"
#include "client/sprites/RenderForSprite.h"
#include "client/sprites/SizeSetter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace HelpLuaCommon::Sprites {

// An axis-aligned box: centre and size.
struct SpriteBounds {
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};
};

class MySprite : public engine::Behaviour {
 public:
  using ImageRes = AssetsRes::ImageRes;
  // Grids larger than this many points are refused: their point count would not fit the
  // 32-bit segment count or a mesh.
  static constexpr int64_t kMaxGridPoints = 1 << 20;

  MySprite();
  ~MySprite() override;
  std::string_view TypeName() const override { return "MySprite"; }
  bool IsA(std::string_view typeName) const override { return typeName == "MySprite" || Behaviour::IsA(typeName); }
  static void RegisterComponentType();

  // --- script-visible ---
  void SetGrids(int32_t columns, int32_t rows);
  void SetBillboard(engine::Transform* camera);
  void UpdateBillboard(engine::Transform* camera);
  void SetRes(std::string_view name);
  void SetRes(const std::shared_ptr<ImageRes>& image);
  SpriteBounds GetBounds();
  void SetPixelRateX(float rate);
  void SetPixelRateY(float rate);
  void SetWidthConstrain(float width);
  void SetHeightConstrain(float height);
  void SetSize(float width, float height);
  void FlipX(bool on);
  void FlipY(bool on);
  void ChangeToMesh(bool useUV2);

  int32_t Segments() const { return segments_; }
  engine::Transform* BillboardCamera() const { return billboardCamera_.Get(); }
  float Width() const { return sizeSetter_.width; }
  float Height() const { return sizeSetter_.height; }
  float Angle() const { return angle_; }
  void SetAngle(float radians);
  float PixelRateX() const { return sizeSetter_.scale.x; }
  float PixelRateY() const { return sizeSetter_.scale.y; }
  int32_t QueueOffset() const { return queueOffset_; }
  void SetQueueOffset(int32_t offset);
  const std::optional<std::string>& ShaderName() const { return shaderName_; }
  void SetShaderName(std::optional<std::string> name);
  glm::vec4 Color() const { return colors_.empty() ? glm::vec4(1) : colors_.front(); }
  void SetColor(const glm::vec4& colour);

  // --- what renderers and frame sequences read ---
  const std::shared_ptr<ImageRes>& res() const { return res_; }
  int32_t gridX() const { return gridX_; }
  int32_t gridY() const { return gridY_; }
  std::vector<glm::vec3>& vertices() { return vertices_; }
  // The sized grid in local space: its own array for the batched renderer, the very vertices
  // array for the mesh renderer.
  std::vector<glm::vec3>& localVertices() { return localIsVertices_ ? vertices_ : localVertices_; }
  void UseOwnLocalVertices();
  void UseVerticesAsLocal() { localIsVertices_ = true; }
  const std::vector<glm::vec2>& uvs() const { return uvs_; }
  const std::vector<glm::vec4>& colors() const { return colors_; }
  bool uvDirty() const { return uvDirty_; }
  bool colorDirty() const { return colorDirty_; }
  bool materialDirty() const { return materialDirty_; }
  bool isFlipX() const { return flipX_; }
  bool isFlipY() const { return flipY_; }
  const SizeSetter& sizeSetter() const { return sizeSetter_; }
  RenderForSprite* renderer() const { return renderer_.get(); }
  bool usesMesh() const { return usesMesh_; }
  // The triangles of the grid with the first point at `start`: two per cell.
  void AddGridTriangles(std::vector<int>& triangles, int32_t start) const;

  // The per-frame update, run by the world's sprite pass while the sprite is queued; true when
  // it has work next frame too (no image or sizing yet, a billboard, a group still to join).
  bool FrameUpdate();
  // Queues the per-frame update: every change that a frame must push calls it. A batched
  // sprite that only moves is not queued; its group follows its transform.
  void Wake();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class SpritePass;
  void ApplySize();
  void ComputeUVs();
  void HandleMaterial();

  int32_t segments_ = 0;
  engine::Ref<engine::Transform> billboardCamera_;
  int32_t queueOffset_ = 0;
  std::optional<std::string> shaderName_;
  std::shared_ptr<ImageRes> res_;
  bool uvDirty_ = false;
  bool colorDirty_ = true;
  bool materialDirty_ = false;
  int32_t gridX_ = 0;
  int32_t gridY_ = 0;
  std::vector<glm::vec3> unitVertices_;
  std::vector<glm::vec3> localVertices_;
  std::vector<glm::vec3> vertices_;
  std::vector<glm::vec2> uvs_;
  std::vector<glm::vec4> colors_{glm::vec4(1)};
  SizeSetter sizeSetter_;
  std::unique_ptr<RenderForSprite> renderer_;
  bool usesMesh_ = false;
  bool localIsVertices_ = false;
  float angle_ = 0;
  glm::vec3 billboardUp_{0, 1, 0};
  bool flipX_ = false;
  bool flipY_ = false;
  bool ending_ = false;       // being destroyed: never queued again
  int32_t passIndex_ = -1;    // place in the sprite pass's queue (SpritePass::kNotQueued when not queued)
};

// Colours count as equal when the squared difference of their four components is below 1e-10.
inline bool SameColor(const glm::vec4& a, const glm::vec4& b) {
  const glm::vec4 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

}  // namespace HelpLuaCommon::Sprites
