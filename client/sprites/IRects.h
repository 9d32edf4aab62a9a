#pragma once
// A member of a shared batched mesh (RectsGroup): it owns a block of 2 x Segments + 2
// consecutive vertex slots from StartIndex and writes its own data into the group's arrays.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Transform;
}

namespace HelpLuaCommon::Sprites {

class IRects {
 public:
  virtual ~IRects() = default;
  virtual int32_t Segments() const = 0;
  virtual int32_t StartIndex() const = 0;
  virtual void SetStartIndex(int32_t index) = 0;
  virtual void FillVertices(std::vector<glm::vec3>& vertices) = 0;
  virtual void FillUVs(std::vector<glm::vec2>& uvs) = 0;
  virtual void FillUV2s(std::vector<glm::vec2>& uv2s) = 0;
  virtual void FillColor(std::vector<glm::vec4>& colors) = 0;
  virtual void AddTriangles(std::vector<int>& triangles) = 0;
  // What keeps the member alive while a group holds it (none for members owned elsewhere).
  virtual std::shared_ptr<void> KeepAlive() { return nullptr; }
  // A member whose vertices are its local points carried by a transform names that transform:
  // the group then applies the transform's moves itself, from its own copy of the local points
  // (FillLocal, LocalPointCount of them), and no per-member call is made for a move. None: the
  // member fills its vertices itself.
  virtual engine::Transform* FollowedTransform() const { return nullptr; }
  virtual int32_t LocalPointCount() const { return 0; }
  virtual void FillLocal(std::vector<glm::vec3>& local) { (void)local; }

  // The slots a member reserves: a strip of Segments quads.
  int32_t SlotCount() const { return 2 * Segments() + 2; }
};

}  // namespace HelpLuaCommon::Sprites
