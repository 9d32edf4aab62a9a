/*
 * Draws a sprite through a mesh filter and mesh renderer found on, or added to, the sprite's own
 * object. The sprite calls ChangeGrid when its grid changes, UpdateLocalMatrix when its size
 * changes, and UpdateMaterial and then Refresh from its frame update. Grid data is read from the
 * sprite at each call; only the second texture coordinates are built here. After Destroy the
 * methods that write to the mesh return early.
 */
#include "client/sprites/MeshForSprite.h"

#include <span>

#include "client/sprites/MySprite.h"
#include "client/sprites/SpriteManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace HelpLuaCommon::Sprites {

MeshForSprite::MeshForSprite(MySprite& sprite, bool useUV2) : sprite_(sprite), useUV2_(useUV2) {
  engine::GameObject* go = sprite.gameObject();
  auto* filter = go->GetComponent<engine::MeshFilter>();
  if (!filter) filter = go->AddComponent<engine::MeshFilter>();
  mesh_ = filter->sharedMesh();
  if (!mesh_) {
    mesh_ = std::make_shared<engine::Mesh>("sprite");
    filter->SetSharedMesh(mesh_);
  }
  auto* renderer = go->GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = go->AddComponent<engine::MeshRenderer>();
  // Stays hidden until UpdateMaterial has given it a material.
  renderer->SetEnabled(false);
  meshRenderer_ = renderer;
}

void MeshForSprite::ChangeGrid() {
  // From here on the sprite writes its sized grid straight into the vertices array that this mesh
  // uploads.
  sprite_.UseVerticesAsLocal();
  if (!mesh_) return;
  mesh_->Clear();
  std::vector<int> triangles;
  sprite_.AddGridTriangles(triangles, 0);
  mesh_->SetVertices(sprite_.vertices());
  mesh_->SetTriangles(std::move(triangles));
}

void MeshForSprite::Refresh() {
  if (!mesh_) return;
  if (sprite_.colorDirty()) mesh_->SetColors(std::span<const glm::vec4>(sprite_.colors()));
  if (sprite_.uvDirty()) {
    mesh_->SetUV(sprite_.uvs());
    if (useUV2_) {
      BuildUV2s();
      mesh_->SetUV2(uv2s_);
    }
  }
}

// Places each point within the untrimmed frame, with padding as a share of it. With wholeWidth
// 100, paddingLeft 10, paddingRight 20 and two columns, x runs 0.1, 0.45, 0.8. Without sprite data
// the paddings stay 0 and it runs from 0 to 1.
void MeshForSprite::BuildUV2s() {
  float left = 0, right = 0, bottom = 0, top = 0;
  if (const auto& image = sprite_.res(); image && image->spriteData && image->wholeWidth > 0 && image->wholeHeight > 0) {
    const auto& d = *image->spriteData;
    left = static_cast<float>(d.paddingLeft) / static_cast<float>(image->wholeWidth);
    right = static_cast<float>(d.paddingRight) / static_cast<float>(image->wholeWidth);
    bottom = static_cast<float>(d.paddingBottom) / static_cast<float>(image->wholeHeight);
    top = static_cast<float>(d.paddingTop) / static_cast<float>(image->wholeHeight);
  }
  const int32_t gx = sprite_.gridX(), gy = sprite_.gridY();
  uv2s_.assign(sprite_.uvs().size(), glm::vec2(0));
  for (int32_t i = 0; i <= gy; ++i)
    for (int32_t j = 0; j <= gx; ++j) {
      const size_t k = static_cast<size_t>(j + i * (gx + 1));
      if (k >= uv2s_.size()) continue;
      uv2s_[k] = glm::vec2(left + (1 - right - left) * static_cast<float>(j) / gx, bottom + (1 - top - bottom) * static_cast<float>(i) / gy);
    }
}

void MeshForSprite::UpdateLocalMatrix() {
  if (!mesh_) return;
  mesh_->SetVertices(std::span<const glm::vec3>(sprite_.vertices()));
  mesh_->RecalculateBounds();
}

void MeshForSprite::UpdateMaterial() {
  engine::MeshRenderer* renderer = meshRenderer_.Get();
  if (!renderer || !sprite_.res()) return;
  renderer->SetSharedMaterial(
      SpriteManager::Instance()->GetMaterial(*sprite_.res(), sprite_.ShaderName().value_or(""), sprite_.QueueOffset()));
  renderer->SetEnabled(true);
}

void MeshForSprite::Destroy() {
  if (!mesh_) return;
  // Takes the mesh off the filter only if it is still this one, so a mesh set there since then
  // stays.
  if (auto* filter = sprite_.gameObject() ? sprite_.gameObject()->GetComponent<engine::MeshFilter>() : nullptr;
      filter && filter->sharedMesh() == mesh_)
    filter->SetSharedMesh(nullptr);
  mesh_.reset();
}

}  // namespace HelpLuaCommon::Sprites
