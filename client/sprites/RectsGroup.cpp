#include "client/sprites/RectsGroup.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "client/assets/BundleManager.h"
#include "client/sprites/SpritePass.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace HelpLuaCommon::Sprites {

RectsGroup::~RectsGroup() { Release(); }

RectsGroup* RectsGroup::Create(std::string_view materialAssetName, bool hasUV, bool hasColor, bool hasUV2) {
  auto material = std::dynamic_pointer_cast<engine::Material>(
      AssetsRes::BundleManager::Instance().GetAsset(materialAssetName, engine::AssetType::Material));
  return Make(std::move(material), false, hasUV, hasColor, hasUV2);
}

RectsGroup* RectsGroup::Make(std::shared_ptr<engine::Material> material, bool ownsMaterial, bool hasUV, bool hasColor,
                             bool hasUV2) {
  engine::World* world = engine::World::Current();
  engine::GameObject* go = world->CreateGameObject("batch_" + (material ? material->name() : std::string()));
  auto* group = go->AddComponent<RectsGroup>();
  group->material_ = std::move(material);
  group->ownsMaterial_ = ownsMaterial;
  group->hasUV_ = hasUV;
  group->hasColor_ = hasColor;
  group->hasUV2_ = hasUV2;
  return group;
}

std::vector<glm::vec3>& RectsGroup::positions() {
  if (mesh_) return mesh_->vertexStorage();
  noPositions_.clear();
  return noPositions_;
}

const std::vector<glm::vec3>& RectsGroup::vertices() const { return const_cast<RectsGroup*>(this)->positions(); }

void RectsGroup::Awake() {
  SpritePass::For(*world()).AddGroup(this);
  inPass_ = true;
}

void RectsGroup::OnDestroy() { Release(); }

void RectsGroup::Release() {
  if (inPass_) {
    if (engine::World* w = world()) SpritePass::For(*w).RemoveGroup(this);
    inPass_ = false;
  }
  // Members go back to "in no group", so they can join another one.
  for (auto& m : members_)
    if (m.rects) m.rects->SetStartIndex(-1);
  members_.clear();
  followers_.clear();
  indices_.clear();
  boxes_.clear();
  runs_.clear();
  irregular_ = 0;
  liveMembers_ = 0;
  mesh_.reset();
  if (ownsMaterial_) material_.reset();
}

void RectsGroup::Destroy() {
  if (engine::GameObject* go = gameObject()) go->world().Destroy(go);
}

bool RectsGroup::active() const { return gameObject() && gameObject()->activeSelf(); }

void RectsGroup::SetActive(bool on) {
  if (engine::GameObject* go = gameObject()) go->SetActive(on);
}

void RectsGroup::SetHasNormal(bool on) {
  if (on == hasNormal_) return;
  hasNormal_ = on;
  meshDirty_ = true;
}

void RectsGroup::MakeMesh() {
  engine::GameObject* go = gameObject();
  mesh_ = std::make_shared<engine::Mesh>(go->name());
  mesh_->MarkDynamic();
  auto* filter = go->GetComponent<engine::MeshFilter>();
  if (!filter) filter = go->AddComponent<engine::MeshFilter>();
  filter->SetSharedMesh(mesh_);
  auto* renderer = go->GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(material_);
  renderer->SetShadowCastingMode(engine::ShadowCastingMode::Off);
}

void RectsGroup::Add(IRects* member) {
  if (!mesh_) MakeMesh();
  if (!member || member->Segments() <= 0 || member->StartIndex() >= 0) return;
  member->SetStartIndex(vertexCount_);
  members_.push_back(Member{member, vertexCount_, 0, member->FollowedTransform(), member->KeepAlive()});
  if (members_.back().follow) {
    members_.back().points = std::min(member->LocalPointCount(), member->SlotCount());
    if (!follows_) follows_ = true, local_.resize(positions().size());
  }
  ++liveMembers_;
  vertexCount_ += member->SlotCount();
  member->AddTriangles(triangles_);
  trianglesChanged_ = true;
  if (positions().size() < static_cast<size_t>(vertexCount_)) {
    size_t c = positions().size();
    while (c < static_cast<size_t>(vertexCount_)) c = 2 * std::max<size_t>(c, 1);
    Grow(c);
  }
  if (members_.back().follow) member->FillLocal(local_);
  SetFollower(members_.size() - 1);
  Update(member, true, hasUV_, hasColor_, hasUV2_);
}

void RectsGroup::Grow(size_t n) {
  if (positions().size() >= n) return;
  // resize keeps the old contents at the front, as growing must.
  positions().resize(n);
  if (follows_) local_.resize(n);
  if (hasUV_) uvs_.resize(n), uvsChanged_ = true;
  if (hasUV2_) uv2s_.resize(n), uv2sChanged_ = true;
  if (hasColor_) colors_.resize(n), colorsChanged_ = true;
}

void RectsGroup::Remove(IRects* member) {
  if (!member || member->StartIndex() < 0) return;
  // Blocks are in start order, so the member is found by its start without a scan.
  const int32_t start = member->StartIndex();
  auto it = std::lower_bound(members_.begin(), members_.end(), start,
                             [](const Member& m, int32_t s) { return m.start < s; });
  for (; it != members_.end() && it->start == start; ++it) {
    if (it->rects != member) continue;
    it->rects = nullptr;
    it->follow = nullptr;
    const size_t k = static_cast<size_t>(it - members_.begin());
    WriteFollower(k, Follower{kNoSlot, it->start}, Box{});
    member->SetStartIndex(-1);
    --liveMembers_;
    needsRepack_ = true;
    it->keep.reset();  // last: it may end the member's life
    return;
  }
}

void RectsGroup::Update(IRects* member, bool vertices, bool uvs, bool colors, bool uv2s) {
  if (member->StartIndex() < 0) {
    Add(member);
    return;
  }
  if (!vertices && !uvs && !colors && !uv2s) return;
  meshDirty_ = true;
  if (vertices) {
    boundsKnown_ = false;
    if (const Member* m = member->FollowedTransform() ? Find(member) : nullptr; m && m->follow)
      PlaceFollower(*m, positions().data());
    else
      member->FillVertices(positions());
  }
  if (uvs && hasUV_) member->FillUVs(uvs_), uvsChanged_ = true;
  if (colors && hasColor_) member->FillColor(colors_), colorsChanged_ = true;
  if (uv2s && hasUV2_) member->FillUV2s(uv2s_), uv2sChanged_ = true;
}

RectsGroup::Member* RectsGroup::Find(IRects* member) {
  const int32_t start = member->StartIndex();
  if (start < 0) return nullptr;
  if (!members_.empty() && members_.back().rects == member) return &members_.back();  // the one just added
  auto it = std::lower_bound(members_.begin(), members_.end(), start,
                             [](const Member& m, int32_t s) { return m.start < s; });
  for (; it != members_.end() && it->start == start; ++it)
    if (it->rects == member) return &*it;
  return nullptr;
}

void RectsGroup::PlaceFollower(const Member& m, glm::vec3* positions) {
  ToWorld(m.follow->ComputeLocalToWorldMatrix(), local_.data() + m.start, positions + m.start, static_cast<size_t>(m.points));
  m.follow->SetHasChanged(false);
}

void RectsGroup::RefreshLocal(IRects* member) {
  Member* m = Find(member);
  if (!m || !m->follow) return;
  member->FillLocal(local_);
  SetFollower(static_cast<size_t>(m - members_.data()));
  m->follow->SetHasChanged(true);  // the next pass places the new shape
}

namespace {

using Lanes = float __attribute__((vector_size(16)));

Lanes Load(const float* at) {
  Lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

void Store(float* at, Lanes v) { std::memcpy(at, &v, sizeof v); }

Lanes Min(Lanes a, Lanes b) { return a < b ? a : b; }
Lanes Max(Lanes a, Lanes b) { return b < a ? a : b; }

}  // namespace

void RectsGroup::SetFollower(size_t k) {
  const Member& m = members_[k];
  Follower f{m.follow ? m.follow->slot() | kOtherShape : kNoSlot, m.start};
  Box box{};
  if (m.follow && m.points == 4) {
    // A flat rectangle in its local XY plane (a one-cell sprite): its four points are two
    // corners, kept as (left, bottom, right, top) beside the slot.
    const glm::vec3* p = local_.data() + m.start;
    if (p[0].z == 0 && p[1].z == 0 && p[2].z == 0 && p[3].z == 0 && p[0].y == p[1].y && p[2].y == p[3].y &&
        p[0].x == p[2].x && p[1].x == p[3].x) {
      f.slot &= ~kOtherShape;
      box = Box{{p[0].x, p[0].y, p[1].x, p[2].y}};
    }
  }
  WriteFollower(k, f, box);
}

void RectsGroup::WriteFollower(size_t k, const Follower& f, const Box& box) {
  using Slots = engine::Transform::Slots;
  const bool append = k == followers_.size();
  if (append) {
    followers_.push_back(f);
    indices_.push_back(0);
    boxes_.push_back(box);
  } else {
    irregular_ -= Irregular(followers_[k], boxes_[k], k);
    followers_[k] = f;
    boxes_[k] = box;
  }
  const uint32_t slot = f.slot & ~kOtherShape;
  indices_[k] = static_cast<uint16_t>(slot & (Slots::kChunkSize - 1));
  irregular_ += Irregular(f, box, k);
  // A member keeps its transform while it is one, so an entry written again keeps its slot
  // (or becomes a hole) and its run stands.
  if (append) AppendToRuns(k);
}

void RectsGroup::AppendToRuns(size_t k) {
  const uint32_t slot = followers_[k].slot & ~kOtherShape;
  const uint32_t chunk = slot >> engine::Transform::Slots::kChunkShift;
  const auto end = static_cast<uint32_t>(k + 1);
  if (runs_.empty())
    runs_.push_back(Run{chunk, end});
  else if (slot == kNoSlot || chunk == runs_.back().chunk)
    runs_.back().end = end;
  else
    runs_.push_back(Run{chunk, end});
}

void RectsGroup::FollowMoved() {
  boundsKnown_ = false;
  if (!follows_) return;
  if (irregular_ == 0)
    FollowDense();
  else
    FollowMixed();
}

namespace {

using Slots = engine::Transform::Slots;

// What a move leaves on a lone transform, neither turned nor scaled, whose subtree numbers
// nobody reads (most moved sprites): one compare tells the plain path, which writes back the
// flags without kChanged.
constexpr uint8_t kMovedPlain = Slots::kChanged | Slots::kDirty;

// A rectangle's four corners from its box and position: (x0 y0 x1 y1) in w, the position in p.
// Each shuffle takes two lanes from either side, or any four of one (one instruction on any
// SIMD target): five make the three stores.
struct Corners {
  Lanes a, b, c;  // x0 y0 z x1 | y0 z x0 y1 | z x1 y1 z
};
[[gnu::always_inline]] inline Corners CornersOf(Lanes w, Lanes p) {
  const Lanes t = __builtin_shufflevector(w, p, 2, 3, 6, 6);  // x1 y1 z  z
  const Lanes m = __builtin_shufflevector(w, p, 1, 0, 6, 6);  // y0 x0 z  z
  return {__builtin_shufflevector(w, t, 0, 1, 6, 4), __builtin_shufflevector(m, w, 0, 2, 4, 7),
          __builtin_shufflevector(t, t, 2, 0, 1, 3)};
}
[[gnu::always_inline]] inline void StoreCorners(float* at, const Corners& c) {
  Store(at, c.a);
  Store(at + 4, c.b);
  Store(at + 8, c.c);
}

// The running bounds: lo holds minima of (x y z x), hi maxima of (z x y z). For a box whose
// left is not past its right nor its bottom above its top, the first and last stored registers
// carry exactly those lanes. The accumulator goes first, so each min and max is one
// instruction in place.
[[gnu::always_inline]] inline void AddOrdered(Lanes& lo, Lanes& hi, const Corners& c) {
  lo = Min(lo, c.a), hi = Max(hi, c.c);
}
[[gnu::always_inline]] inline void AddAny(Lanes& lo, Lanes& hi, Lanes w, Lanes p) {
  const Lanes swapped = __builtin_shufflevector(w, w, 2, 3, 0, 1);
  const Lanes l = Min(w, swapped), h = Max(w, swapped);  // min x, min y twice; likewise max
  lo = Min(lo, __builtin_shufflevector(l, p, 0, 1, 6, 0));
  hi = Max(hi, __builtin_shufflevector(h, p, 6, 0, 1, 6));
}
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr Lanes kNoLow{kInf, kInf, kInf, kInf}, kNoHigh{-kInf, -kInf, -kInf, -kInf};
glm::vec3 LowOf(Lanes lo) { return {std::min(lo[0], lo[3]), lo[1], lo[2]}; }
glm::vec3 HighOf(Lanes hi) { return {hi[1], hi[2], std::max(hi[0], hi[3])}; }

// A rectangle member's box (w) and position (p) from its transform's slot, the box scaled
// unless the scale is one (the same sums).
struct Placed {
  Lanes w, p;
};
[[gnu::always_inline]] inline Placed RectAt(const Slots::Chunk* chunk, uint32_t i, const float* corners, uint8_t flags) {
  const Lanes p = Load(&chunk->positions[i].x);
  Lanes w = Load(corners);
  if (flags & Slots::kScaled) {
    const Lanes s = Load(&chunk->scales[i].x);
    w *= __builtin_shufflevector(s, s, 0, 1, 0, 1);
  }
  return {w + __builtin_shufflevector(p, p, 0, 1, 0, 1), p};
}

}  // namespace

struct RectsGroup::DensePass {
  RectsGroup* group;
  float* out;
  Lanes lo = kNoLow, hi = kNoHigh;
  // Members off the plain path (not moved, or placed another way), and those of them placed:
  // the plain path counts nothing.
  size_t others = 0, othersPlaced = 0;
  bool otherShapes = false;  // a member placed by its matrix: the bounds are recounted
};

namespace {

// Blocks of members whose transforms took consecutive slots (made one after another, as a
// field of sprites is) have their flags tested and written back sixteen at a time.
constexpr size_t kBlock = 16;

// Whether the block's indices run i0, i0 + 1, ... (four to a word: no lane reaches 2^16, so
// no carry crosses one).
[[gnu::always_inline]] inline bool Consecutive(const uint16_t* indices) {
  if constexpr (std::endian::native != std::endian::little) return false;
  uint64_t w[kBlock / 4];
  std::memcpy(w, indices, sizeof w);
  const uint64_t first = indices[0] * 0x0001000100010001ull + 0x0003000200010000ull, step = 0x0004000400040004ull;
  return w[0] == first && w[1] == first + step && w[2] == first + 2 * step && w[3] == first + 3 * step;
}

[[gnu::always_inline]] inline bool AllFlags(const uint8_t* flags, uint8_t value) {
  uint64_t w[kBlock / 8];
  std::memcpy(w, flags, sizeof w);
  const uint64_t all = value * 0x0101010101010101ull;
  return w[0] == all && w[1] == all;
}

[[gnu::always_inline]] inline void SetFlags(uint8_t* flags, uint8_t value) { std::memset(flags, value, kBlock); }

}  // namespace

void RectsGroup::FollowRunsBody(DensePass& pass) {
  RectsGroup& g = *pass.group;
  float* const out = pass.out;
  Slots::Chunk* const* const table = Slots::Table();
  Lanes lo = pass.lo, hi = pass.hi;
  size_t others = 0, othersPlaced = 0;
  const uint16_t* const indices = g.indices_.data();
  const Box* const boxes = g.boxes_.data();
  // An unturned, unscaled rectangle without a parent: each corner is position + local. (A
  // four-lane load of a position reads one float past it, still inside the chunk.)
  auto plain = [&](const glm::vec3& position, size_t k) __attribute__((always_inline)) {
    const Lanes p = Load(&position.x);
    const Corners c = CornersOf(Load(boxes[k].corners) + __builtin_shufflevector(p, p, 0, 1, 0, 1), p);
    StoreCorners(out + 12 * k, c);
    AddOrdered(lo, hi, c);
  };
  auto one = [&](Slots::Chunk* chunk, size_t k) __attribute__((always_inline)) {
    const uint32_t i = indices[k];
    const uint8_t flags = chunk->flags[i];
    if (flags == kMovedPlain) [[likely]] {
      chunk->flags[i] = kMovedPlain & ~Slots::kChanged;
      plain(chunk->positions[i], k);
      return;
    }
    ++others;
    if (!(flags & Slots::kChanged)) return;
    chunk->flags[i] = flags & ~Slots::kChanged;
    ++othersPlaced;
    if (flags & (Slots::kParented | Slots::kTurned)) {
      g.PlaceFollower(g.members_[k], reinterpret_cast<glm::vec3*>(out));
      pass.otherShapes = true;
      return;
    }
    const Placed r = RectAt(chunk, i, boxes[k].corners, flags);
    StoreCorners(out + 12 * k, CornersOf(r.w, r.p));
    AddAny(lo, hi, r.w, r.p);
  };
  size_t k = 0;
  for (const Run& run : g.runs_) {
    Slots::Chunk* const chunk = table[run.chunk];
    // A copy: the flag stores below could alias the run for all the compiler knows.
    const size_t end = run.end;
    for (; k + kBlock <= end; k += kBlock) {
      const uint32_t i0 = indices[k];
      if (Consecutive(indices + k) && AllFlags(chunk->flags + i0, kMovedPlain)) [[likely]] {
        SetFlags(chunk->flags + i0, kMovedPlain & ~Slots::kChanged);
        const glm::vec3* const positions = chunk->positions + i0;
#pragma GCC unroll 16
        for (size_t j = 0; j < kBlock; ++j) plain(positions[j], k + j);
      } else {
        // Two members an iteration halve the loop's own count and pointer steps.
#pragma GCC unroll 2
        for (size_t j = 0; j < kBlock; ++j) one(chunk, k + j);
      }
    }
#pragma GCC unroll 2
    for (; k < end; ++k) one(chunk, k);
  }
  pass.lo = lo, pass.hi = hi;
  pass.others = others, pass.othersPlaced = othersPlaced;
}

void RectsGroup::FollowRuns(DensePass& pass) { FollowRunsBody(pass); }

#if defined(__x86_64__) || defined(__i386__)
void RectsGroup::FollowRunsAvx(DensePass& pass) { FollowRunsBody(pass); }
#endif

namespace {

bool HasAvx() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  return has;
#else
  return false;
#endif
}

bool& WideInstructions() {
  static bool on = HasAvx();
  return on;
}

}  // namespace

bool RectsGroup::SetWideInstructions(bool on) { return WideInstructions() = on && HasAvx(); }

void RectsGroup::FollowDense() {
  DensePass pass{this, &positions().data()->x};
#if defined(__x86_64__) || defined(__i386__)
  if (WideInstructions())
    FollowRunsAvx(pass);
  else
    FollowRuns(pass);
#else
  FollowRuns(pass);
#endif
  FinishPass(followers_.size() - pass.others + pass.othersPlaced, pass.otherShapes, LowOf(pass.lo), HighOf(pass.hi));
}

void RectsGroup::FollowMixed() {
  float* const out = &positions().data()->x;
  Slots::Chunk* const* const table = Slots::Table();
  Lanes lo = kNoLow, hi = kNoHigh;
  size_t placed = 0;
  bool otherShapes = false;
  const size_t n = followers_.size();
  const Follower* const followers = followers_.data();
  const Box* const boxes = boxes_.data();
  for (size_t k = 0; k < n; ++k) {
    // A copy: the flag store below could alias the follower for all the compiler knows.
    const Follower f = followers[k];
    const uint32_t slot = f.slot & ~kOtherShape;
    Slots::Chunk* const chunk = table[slot >> Slots::kChunkShift];
    const uint32_t i = slot & (Slots::kChunkSize - 1);
    const uint8_t flags = chunk->flags[i];
    if (!(flags & Slots::kChanged)) continue;
    chunk->flags[i] = flags & ~Slots::kChanged;
    ++placed;
    if ((f.slot & kOtherShape) || (flags & (Slots::kParented | Slots::kTurned))) [[unlikely]] {
      PlaceFollower(members_[k], reinterpret_cast<glm::vec3*>(out));
      otherShapes = true;
      continue;
    }
    const Placed r = RectAt(chunk, i, boxes[k].corners, flags);
    StoreCorners(out + 3 * static_cast<size_t>(f.start), CornersOf(r.w, r.p));
    AddAny(lo, hi, r.w, r.p);
  }
  FinishPass(placed, otherShapes, LowOf(lo), HighOf(hi));
}

void RectsGroup::FinishPass(size_t placed, bool otherShapes, const glm::vec3& lo, const glm::vec3& hi) {
  if (placed == 0) return;
  meshDirty_ = true;
  if (placed == static_cast<size_t>(liveMembers_) && !otherShapes) {
    boundsMin_ = lo;
    boundsMax_ = hi;
    boundsKnown_ = true;
  }
}

std::vector<IRects*> RectsGroup::Members() const {
  std::vector<IRects*> out;
  for (const auto& m : members_)
    if (m.rects) out.push_back(m.rects);
  return out;
}

void RectsGroup::Repack() {
  std::vector<Member> live;
  live.reserve(static_cast<size_t>(liveMembers_));
  for (auto& m : members_)
    if (m.rects) live.push_back(std::move(m));
  members_ = std::move(live);
  vertexCount_ = 0;
  triangles_.clear();
  trianglesChanged_ = true;
  auto move = [](auto& array, int32_t source, int32_t dest, int32_t count) {
    if (array.empty()) return;
    std::copy(array.begin() + source, array.begin() + source + count, array.begin() + dest);  // towards the front
  };
  for (size_t i = 0; i < members_.size();) {
    const int32_t dest = vertexCount_;
    const int32_t source = members_[i].start;
    size_t j = i;
    while (true) {
      Member& m = members_[j];
      const int32_t oldStart = m.start;
      m.start = vertexCount_;
      m.rects->SetStartIndex(vertexCount_);
      vertexCount_ += m.rects->SlotCount();
      m.rects->AddTriangles(triangles_);
      ++j;
      if (j == members_.size() || members_[j].start != oldStart + m.rects->SlotCount()) break;
    }
    if (dest != source) {
      const int32_t count = vertexCount_ - dest;
      move(positions(), source, dest, count);
      move(uvs_, source, dest, count);
      move(uv2s_, source, dest, count);
      move(colors_, source, dest, count);
      move(local_, source, dest, count);
      uvsChanged_ = hasUV_, uv2sChanged_ = hasUV2_, colorsChanged_ = hasColor_;
    }
    i = j;
  }
  followers_.clear();
  indices_.clear();
  boxes_.clear();
  runs_.clear();
  irregular_ = 0;
  for (size_t k = 0; k < members_.size(); ++k) SetFollower(k);
  meshDirty_ = true;
}

void RectsGroup::Upload() {
  if (needsRepack_) {
    Repack();
    needsRepack_ = false;
  }
  if (!meshDirty_) return;
  meshDirty_ = false;
  if (!mesh_) return;
  ++uploads_;
  if (positions().empty()) {
    mesh_->Clear();
    return;
  }
  // The whole capacity goes up; slots past vertexCount are referenced by no triangle.
  mesh_->MarkChanged(engine::Mesh::kPositions);  // written in the mesh's array already
  if (uvsChanged_) mesh_->SetUV(std::span<const glm::vec2>(uvs_));
  if (colorsChanged_) mesh_->SetColors(std::span<const glm::vec4>(colors_));
  if (uv2sChanged_) mesh_->SetUV2(std::span<const glm::vec2>(uv2s_));
  if (trianglesChanged_) mesh_->SetTriangles(triangles_);
  uvsChanged_ = uv2sChanged_ = colorsChanged_ = trianglesChanged_ = false;
  if (boundsKnown_)
    mesh_->SetBounds(boundsMin_, boundsMax_);
  else
    mesh_->RecalculateBounds();
  boundsKnown_ = false;
  if (hasNormal_) mesh_->RecalculateNormals();
}

}  // namespace HelpLuaCommon::Sprites
