#include "client/sprites/BatchForSprite.h"

#include <algorithm>

#include "client/sprites/MySprite.h"
#include "client/sprites/RectsGroup.h"
#include "client/sprites/SpriteManager.h"

namespace HelpLuaCommon::Sprites {

BatchForSprite::~BatchForSprite() { Leave(); }

void BatchForSprite::Leave() {
  if (startIndex_ < 0) return;
  if (RectsGroup* g = group_.Get()) g->Remove(this);
  startIndex_ = -1;
}

int32_t BatchForSprite::Segments() const { return sprite_.Segments(); }

void BatchForSprite::ChangeGrid() {
  Leave();
  sprite_.UseOwnLocalVertices();
}

void BatchForSprite::Refresh() {
  const bool changed = UpdateVertices();
  RectsGroup* g = group_.Get();
  if (!g) {
    if (!hadGroup_) return;
    // The group went with a scene change while this sprite survived it: take a fresh one.
    startIndex_ = -1;
    UpdateMaterial();
    g = group_.Get();
    if (!g) return;
  }
  g->Update(this, changed, sprite_.uvDirty(), sprite_.colorDirty(), false);
}

bool BatchForSprite::UpdateVertices() {
  engine::Transform* t = sprite_.transform();
  if (!t->hasChanged()) return false;
  const glm::mat4& m = t->localToWorldMatrix();
  const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]), c3(m[3]);
  auto& local = sprite_.localVertices();
  auto& world = sprite_.vertices();
  const size_t n = std::min(local.size(), world.size());
  for (size_t i = 0; i < n; ++i) {
    const glm::vec3& p = local[i];
    world[i] = c0 * p.x + c1 * p.y + c2 * p.z + c3;
  }
  t->SetHasChanged(false);
  return true;
}

void BatchForSprite::UpdateMaterial() {
  if (group_.Get()) Leave();
  group_ = nullptr;
  if (!sprite_.res()) return;
  group_ = SpriteManager::Instance()->GetGroup(*sprite_.res(), sprite_.ShaderName().value_or(""), sprite_.QueueOffset());
  hadGroup_ = group_.Get() != nullptr;
}

void BatchForSprite::FillVertices(std::vector<glm::vec3>& vertices) {
  const auto& v = sprite_.vertices();
  std::copy(v.begin(), v.end(), vertices.begin() + startIndex_);
}

void BatchForSprite::FillUVs(std::vector<glm::vec2>& uvs) {
  const auto& v = sprite_.uvs();
  std::copy(v.begin(), v.end(), uvs.begin() + startIndex_);
}

void BatchForSprite::FillColor(std::vector<glm::vec4>& colors) {
  const auto& v = sprite_.colors();
  std::copy(v.begin(), v.end(), colors.begin() + startIndex_);
}

void BatchForSprite::AddTriangles(std::vector<int>& triangles) { sprite_.AddGridTriangles(triangles, startIndex_); }

}  // namespace HelpLuaCommon::Sprites
