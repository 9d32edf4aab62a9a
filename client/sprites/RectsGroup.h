#pragma once
// A shared batched mesh on an object of its own. Each member owns a fixed block of consecutive
// vertex slots and copies only what changed into it; removal leaves a hole that one repack per
// frame squeezes out with one block move per run of contiguous members; the mesh is uploaded at
// most once per frame, after all per-frame updates, and only when something changed.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "client/sprites/IRects.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace HelpLuaCommon::Sprites {

// Local points carried into world space by a local-to-world matrix: c0 x + c1 y + c2 z + c3,
// in that order, each point in one 4-lane register (the fourth lane is dropped).
inline void ToWorld(const glm::mat4& m, const glm::vec3* local, glm::vec3* world, size_t n) {
  using Lanes = float __attribute__((vector_size(16)));
  Lanes c[4];
  static_assert(sizeof(glm::mat4) == sizeof c);
  std::memcpy(c, &m, sizeof c);
  auto at = [&](size_t i) {
    const glm::vec3& p = local[i];
    return c[0] * p.x + c[1] * p.y + c[2] * p.z + c[3];
  };
  if (n == 0) return;
  // All but the last point are stored as four lanes: the spare lane lands on the next point's
  // x, which that point's own store then writes.
  for (size_t i = 0; i + 1 < n; ++i) {
    const Lanes r = at(i);
    std::memcpy(&world[i], &r, sizeof r);
  }
  const Lanes r = at(n - 1);
  std::memcpy(&world[n - 1], &r, sizeof(glm::vec3));
}

class RectsGroup : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "RectsGroup"; }
  bool IsA(std::string_view typeName) const override { return typeName == "RectsGroup" || Behaviour::IsA(typeName); }
  ~RectsGroup() override;

  // A group drawn with the material asset of that name from the loaded bundles (none when it
  // is not a material); the group does not own it.
  static RectsGroup* Create(std::string_view materialAssetName, bool hasUV, bool hasColor, bool hasUV2);
  // A group on a new object "batch_" + the material's name.
  static RectsGroup* Make(std::shared_ptr<engine::Material> material, bool ownsMaterial, bool hasUV, bool hasColor,
                          bool hasUV2);

  // --- script-visible ---
  void Destroy();
  bool active() const;
  void SetActive(bool on);
  const std::shared_ptr<engine::Material>& Material() const { return material_; }
  bool HasNormal() const { return hasNormal_; }
  void SetHasNormal(bool on);

  // --- members ---
  void Add(IRects* member);
  void Remove(IRects* member);
  void Update(IRects* member, bool vertices, bool uvs, bool colors, bool uv2s);
  // Members that follow a transform: their moves since the last frame, applied to their blocks.
  void FollowMoved();
  // A following member's local points changed (its size): the group's copy is refreshed.
  void RefreshLocal(IRects* member);
  // Repacks if needed and uploads the mesh if anything changed (after all per-frame updates).
  void Upload();

  bool hasUV() const { return hasUV_; }
  bool hasUV2() const { return hasUV2_; }
  bool hasColor() const { return hasColor_; }
  bool ownsMaterial() const { return ownsMaterial_; }
  int32_t vertexCount() const { return vertexCount_; }
  // The positions live in the mesh's own vertex array (written in place, handed over without
  // a copy); empty until the first Add makes the mesh.
  const std::vector<glm::vec3>& vertices() const;
  const std::vector<glm::vec2>& uvs() const { return uvs_; }
  const std::vector<glm::vec2>& uv2s() const { return uv2s_; }
  const std::vector<glm::vec4>& colors() const { return colors_; }
  const std::vector<int>& triangles() const { return triangles_; }
  // The live members in block order.
  std::vector<IRects*> Members() const;
  int MemberCount() const { return liveMembers_; }
  bool meshDirty() const { return meshDirty_; }
  bool needsRepack() const { return needsRepack_; }
  // Every following member is a rectangle at 4 * its index: the pass takes the dense way.
  bool followsDense() const { return irregular_ == 0; }
  // The dense pass uses AVX where the processor has it; off, the plain build runs (tests run
  // both). Answers whether it is on.
  static bool SetWideInstructions(bool on);
  const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }
  int uploads() const { return uploads_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Member {
    IRects* rects;  // none once removed (a hole until the repack)
    int32_t start;
    int32_t points = 0;                   // local points of a following member
    engine::Transform* follow = nullptr;  // the transform a following member's block moves with
    std::shared_ptr<void> keep;
  };
  // What the per-frame pass reads for each member, kept apart from the rest so it streams: the
  // followed transform's slot, or kNoSlot (a slot no transform ever has) for a member that
  // fills its own vertices or a hole; kOtherShape marks local points that are not a rectangle
  // in the local XY plane, kept in boxes_ (left, bottom, right, top) when they are.
  struct Follower {
    uint32_t slot;
    int32_t start;
  };
  struct Box {
    alignas(16) float corners[4];
  };
  static constexpr uint32_t kNoSlot = engine::Transform::Slots::kNone;
  static constexpr uint32_t kOtherShape = 1u << 31;
  // Writes member k's follower and box (appending when k is the count).
  void SetFollower(size_t k);
  void WriteFollower(size_t k, const Follower& f, const Box& box);
  // A follower the dense pass cannot place: another shape, a block not at 4 * its index, or a
  // rectangle whose left is past its right or bottom above its top.
  static bool Irregular(const Follower& f, const Box& box, size_t k) {
    return f.slot != kNoSlot && ((f.slot & kOtherShape) || static_cast<size_t>(f.start) != 4 * k ||
                                 !(box.corners[0] <= box.corners[2] && box.corners[1] <= box.corners[3]));
  }
  // The passes over every member. The dense one runs when no follower is irregular: each
  // block's start is 4 * its index, and it reads each member's index in the chunk of its run.
  void FollowDense();
  void FollowMixed();
  // The dense pass's loop, also built for AVX where the processor has it (three-operand
  // instructions spare the register copies of the plain build).
  struct DensePass;
  static void FollowRuns(DensePass& pass);
#if defined(__x86_64__) || defined(__i386__)
  [[gnu::target("avx")]] static void FollowRunsAvx(DensePass& pass);
#endif
  [[gnu::always_inline]] static inline void FollowRunsBody(DensePass& pass);
  // Runs: consecutive members whose slots share a chunk (holes and members that fill their
  // own vertices join any run, at the chunk's first slot, which no transform has).
  struct Run {
    uint32_t chunk;
    uint32_t end;  // one past the run's last member
  };
  void AppendToRuns(size_t k);
  // After a pass: the mesh is dirty when any member was placed, and the bounds known when
  // every live member was placed without its matrix.
  void FinishPass(size_t placed, bool otherShapes, const glm::vec3& lo, const glm::vec3& hi);
  Member* Find(IRects* member);
  void PlaceFollower(const Member& m, glm::vec3* positions);
  void MakeMesh();
  void Grow(size_t n);
  void Repack();
  void Release();

  std::shared_ptr<engine::Material> material_;
  bool ownsMaterial_ = false;
  std::shared_ptr<engine::Mesh> mesh_;
  int32_t vertexCount_ = 0;
  std::vector<glm::vec3>& positions();
  std::vector<glm::vec3> noPositions_;  // what positions() answers before there is a mesh
  std::vector<glm::vec2> uvs_;
  std::vector<glm::vec2> uv2s_;
  std::vector<glm::vec4> colors_;
  std::vector<glm::vec3> local_;  // following members' local points, slot for slot with vertices_
  bool follows_ = false;          // a following member joined: local_ is kept
  std::vector<int> triangles_;
  std::vector<Member> members_;
  std::vector<Follower> followers_;  // one for each entry of members_
  std::vector<uint16_t> indices_;    // likewise, each slot's index in its chunk (0 for none)
  std::vector<Box> boxes_;           // likewise
  std::vector<Run> runs_;
  size_t irregular_ = 0;             // irregular entries of followers_
  // The bounds of what the last FollowMoved placed, when it placed every live member.
  bool boundsKnown_ = false;
  glm::vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
  int liveMembers_ = 0;
  bool meshDirty_ = false;
  bool needsRepack_ = false;
  bool hasUV_ = false, hasUV2_ = false, hasColor_ = false;
  bool hasNormal_ = false;
  // What changed since the last upload, so an upload hands the mesh only those arrays.
  bool uvsChanged_ = false, uv2sChanged_ = false, colorsChanged_ = false, trianglesChanged_ = false;
  bool inPass_ = false;
  int uploads_ = 0;
};

}  // namespace HelpLuaCommon::Sprites
