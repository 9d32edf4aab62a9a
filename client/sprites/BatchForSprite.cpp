/*
 * Keeps one sprite's points in step with the slots it holds in its group's shared arrays.
 * UpdateMaterial picks the group, Refresh computes the world points and passes the group what is
 * dirty, and the Fill methods copy the sprite's arrays into the shared ones. All of this hangs on
 * startIndex_, which counts points; -1 means the sprite holds no slots.
 */
#include "client/sprites/BatchForSprite.h"

#include <algorithm>

#include "client/sprites/MySprite.h"
#include "client/sprites/RectsGroup.h"
#include "client/sprites/SpriteManager.h"

namespace HelpLuaCommon::Sprites {

BatchForSprite::~BatchForSprite() { Leave(); }

void BatchForSprite::Leave() {
  if (startIndex_ < 0) return;
  // Remove runs first, while StartIndex() still reports the slots to give up.
  if (RectsGroup* g = group_.Get()) g->Remove(this);
  startIndex_ = -1;
}

int32_t BatchForSprite::Segments() const { return sprite_.Segments(); }

void BatchForSprite::ChangeGrid() {
  Leave();
  sprite_.UseOwnLocalVertices();
}

// A shift from 40 to 36 is only stored; going from 40 to -1 also wakes the sprite.
void BatchForSprite::SetStartIndex(int32_t index) {
  const bool left = startIndex_ >= 0 && index < 0;
  startIndex_ = index;
  if (left) sprite_.Wake();  // out of its group (a removal, the group gone): it must rejoin
}

void BatchForSprite::Refresh() {
  const bool changed = ComputeWorld();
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

bool BatchForSprite::ComputeWorld() {
  engine::Transform* t = sprite_.transform();
  if (!t->hasChanged()) return false;
  auto& local = sprite_.localVertices();
  auto& world = sprite_.vertices();
  const size_t n = std::min(local.size(), world.size());
  ToWorld(t->localToWorldMatrix(), local.data(), world.data(), n);
  // Clearing the flag means that one move is reported to one caller only.
  t->SetHasChanged(false);
  return true;
}

bool BatchForSprite::UpdateVertices() {
  if (ComputeWorld()) return true;
  // The group applies moves to its own copy; the sprite's array catches up from there.
  RectsGroup* g = group_.Get();
  if (!g || startIndex_ < 0) return false;
  auto& world = sprite_.vertices();
  const auto& shared = g->vertices();
  // Limits the copy to what the shared array holds from the start index on: with 100 shared points
  // and a start of 96, at most 4 are copied.
  const size_t n = std::min(world.size(), shared.size() - std::min(shared.size(), static_cast<size_t>(startIndex_)));
  std::copy_n(shared.begin() + startIndex_, n, world.begin());
  return false;
}

void BatchForSprite::UpdateLocalMatrix() {
  if (RectsGroup* g = group_.Get(); g && startIndex_ >= 0) g->RefreshLocal(this);
}

engine::Transform* BatchForSprite::FollowedTransform() const { return sprite_.transform(); }

int32_t BatchForSprite::LocalPointCount() const { return static_cast<int32_t>(sprite_.localVertices().size()); }

void BatchForSprite::FillLocal(std::vector<glm::vec3>& local) {
  const auto& v = sprite_.localVertices();
  // Needs a start index of 0 or more and an array already large enough for all the sprite's points
  // from there on, as nothing here grows it. The other Fill methods rely on the same.
  std::copy(v.begin(), v.end(), local.begin() + startIndex_);
}

void BatchForSprite::UpdateMaterial() {
  // Leave needs group_ to give the slots back, so it comes before the reference is dropped.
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
