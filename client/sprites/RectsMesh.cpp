/*
 * Holds one flat, axis-aligned rectangle as a centre and two half extents. Add stores them and
 * asks the group for an update; FillVertices turns them into four corners at this member's place
 * in the shared vertex array.
 */
#include "client/sprites/RectsMesh.h"

#include <stdexcept>

#include "client/sprites/RectsGroup.h"
#include "client/util/Logger.h"

namespace HelpLuaCommon::Sprites {

RectsMesh::RectsMesh(std::string_view materialAssetName)
    : Rects(RectsGroup::Create(materialAssetName, false, false, false)) {}

void RectsMesh::Add(float x, float y, float z, float width, float height) {
  RectsGroup* group = group_.Get();
  if (!group) {
    Logger::LogError("RectsMesh.Add: the rectangle was destroyed (or its group went with its scene)");
    throw std::logic_error("RectsMesh.Add after Destroy: the rectangle has no group");
  }
  centerX_ = x, centerY_ = y, centerZ_ = z;
  halfWidth_ = width / 2;
  halfDepth_ = height / 2;
  group->Update(this, true, false, false, false);
}

void RectsMesh::Destroy() {
  if (RectsGroup* group = group_.Get()) group->Destroy();
  // With the reference cleared, a second Destroy does nothing and a later Add throws.
  group_ = nullptr;
}

void RectsMesh::FillVertices(std::vector<glm::vec3>& vertices) {
  // Writes in place, so the vector must already hold StartIndex() + 4 elements. Centre (10, 0, 5),
  // width 4 and height 2 give x from 8 to 12 and z from 4 to 6.
  const auto at = vertices.begin() + StartIndex();
  at[0] = glm::vec3(centerX_ - halfWidth_, centerY_, centerZ_ - halfDepth_);
  at[1] = glm::vec3(centerX_ + halfWidth_, centerY_, centerZ_ - halfDepth_);
  at[2] = glm::vec3(centerX_ - halfWidth_, centerY_, centerZ_ + halfDepth_);
  at[3] = glm::vec3(centerX_ + halfWidth_, centerY_, centerZ_ + halfDepth_);
}

}  // namespace HelpLuaCommon::Sprites
