#pragma once
// A sprite renderer with a mesh of its own on the sprite's object, in the object's local space.
// It borrows the material of the shared group for its texture, shader and queue offset but
// never joins that group. With useUV2 it also gives the mesh second texture coordinates that
// run over the untrimmed frame of the image.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "client/sprites/RenderForSprite.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
class Mesh;
class MeshRenderer;
}  // namespace engine

namespace HelpLuaCommon::Sprites {

class MySprite;

class MeshForSprite final : public RenderForSprite {
 public:
  MeshForSprite(MySprite& sprite, bool useUV2);

  bool useUV2() const { return useUV2_; }
  const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }
  engine::MeshRenderer* meshRenderer() const { return meshRenderer_.Get(); }
  const std::vector<glm::vec2>& uv2s() const { return uv2s_; }

  void ChangeGrid() override;
  void Refresh() override;
  bool UpdateVertices() override { return false; }
  void UpdateLocalMatrix() override;
  void UpdateMaterial() override;
  void Destroy() override;
  void Disable() override {}

 private:
  void BuildUV2s();

  MySprite& sprite_;
  bool useUV2_;
  std::vector<glm::vec2> uv2s_;
  std::shared_ptr<engine::Mesh> mesh_;
  engine::Ref<engine::MeshRenderer> meshRenderer_;
};

}  // namespace HelpLuaCommon::Sprites
