#pragma once
// Position, rotation and scale in a hierarchy. World values are cached and recomputed only
// after a change; hasChanged is set on every change to the transform or one of its parents.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

struct TransformSlotAllocator;

// Made by GameObject only (every object has one).
class Transform final : public Component {
 public:
  // Pooled, a transform object lives in the object chunk that matches its slot's chunk, at the
  // slot's index, so a move finds its slot from the object's address without reading the
  // object. Under the address sanitizer every transform is its own heap block, so it still
  // sees a use after free.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kPooled = false;
#else
  static constexpr bool kPooled = true;
#endif
#else
  static constexpr bool kPooled = true;
#endif
  static constexpr size_t kObjectBytes = 128;
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  ~Transform() override;
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  std::string_view TypeName() const override { return "Transform"; }
  bool IsA(std::string_view typeName) const override { return typeName == "Transform" || Component::IsA(typeName); }

  // Hierarchy
  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world position, rotation and scale across the move.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  Transform* root();
  // A child by name, or a path of names separated by "/".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  // Local values
  const glm::vec3& localPosition() const { return Slots::At(slot_).position(); }
  // Inline: moving a transform without parent or children (most moved objects) is a few stores.
  void SetLocalPosition(const glm::vec3& p) {
    const Slots::Ref s = Here();
    s.position() = p;
    Moved(s);
  }
  const glm::quat& localRotation() const { return Slots::At(slot_).rotation(); }
  void SetLocalRotation(const glm::quat& q);
  const glm::vec3& localScale() const { return Slots::At(slot_).scale(); }
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 localEulerAngles() const;  // degrees
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World values
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;  // degrees
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const;
  const glm::mat4& localToWorldMatrix() const;
  // The same matrix without caching it: a pass that reads many transforms once each leaves
  // their cached matrices untouched (and their memory unwritten).
  glm::mat4 ComputeLocalToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
  void Translate(const glm::vec3& delta, bool worldSpace = false);
  void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
  // Turns the forward axis towards the target, with up as the hint for the up axis.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
  void LookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0)) {
    LookAt(target.position(), worldUp);
  }

  // Grows whenever any transform changes parent or sibling order, so caches of hierarchy
  // walks can tell they are stale.
  static uint64_t hierarchyVersion();

  // Grows whenever this transform or one below it moves, or something drawn below it marks
  // itself changed: a cache of a subtree (a UI panel's draw list) checks one number.
  // Both numbers are stamps of the latest such event, taken from one clock that only a reading
  // of a stamp advances: every event after a reading carries a later stamp than any read, so
  // a move writes the clock's value on each transform up the hierarchy and neither reads those
  // nor advances the clock. A transform's own moves write its own stamp only once one of these
  // numbers was asked of it: until then nobody compares it, and a lone transform's move skips
  // the store.
  uint64_t subtreeChangeCount() const {
    const Slots::Ref s = Watched();
    const uint64_t stamp = s.moveStamp() > s.markStamp() ? s.moveStamp() : s.markStamp();
    Advance();
    return stamp;
  }
  void MarkSubtreeChanged();
  // Grows only when this transform or one below it moves: a cache that hears of every other
  // change in the subtree need not look at the transforms below while this stands.
  uint64_t subtreeMoveCount() const {
    const uint64_t stamp = Watched().moveStamp();
    Advance();
    return stamp;
  }

  bool hasChanged() const { return Slots::At(slot_).flags() & Slots::kChanged; }
  void SetHasChanged(bool changed) {
    uint8_t& f = Slots::At(slot_).flags();
    f = changed ? f | Slots::kChanged : f & ~Slots::kChanged;
  }

  // The local values, cached world matrix, subtree stamps and flags of every transform live
  // apart from the objects, in chunks of parallel arrays indexed by the transform's slot: a pass
  // over many transforms (a batch following its sprites) streams a few dense arrays instead of
  // visiting each object.
  // Chunks are never moved or freed, so a reference to a value stays where it is while more
  // transforms are made; a slot is reused once its transform is destroyed.
  struct Slots {
    static constexpr uint32_t kChunkShift = 12;
    static constexpr uint32_t kChunkSize = 1u << kChunkShift;
    static constexpr uint32_t kMaxChunks = 1u << 12;
    // A slot no transform ever takes: its flags stay clear, so a pass can point holes at it.
    // Neither does any chunk's first slot, so a pass can point holes at that of any chunk.
    static constexpr uint32_t kNone = 0;
    enum Flag : uint8_t {
      kChanged = 1,    // hasChanged
      kParented = 2,   // has a parent: the world values need the parent's
      kTurned = 4,     // the local rotation is not the identity
      kDirty = 8,      // the cached world matrix is stale
      kHasChildren = 16,
      kScaled = 32,    // the local scale is not (1, 1, 1)
      kWatched = 64,   // its subtree numbers were read: its own moves write its move stamp
    };
    // Each array is followed by another, so a four-lane read of a position or scale (one float
    // past it) stays inside the chunk.
    struct Chunk {
      glm::vec3 positions[kChunkSize];
      glm::quat rotations[kChunkSize];
      glm::vec3 scales[kChunkSize];
      glm::mat4 worlds[kChunkSize];  // the cached local-to-world matrices
      uint64_t moveStamps[kChunkSize];  // the latest move in the subtree
      uint64_t markStamps[kChunkSize];  // the latest MarkSubtreeChanged in the subtree
      uint8_t flags[kChunkSize];
      uint32_t parents[kChunkSize];  // the parent's slot, or kNone
    };
    // One transform's place: its chunk and index there.
    struct Ref {
      Chunk* chunk;
      uint32_t i;
      glm::vec3& position() const { return chunk->positions[i]; }
      glm::quat& rotation() const { return chunk->rotations[i]; }
      glm::vec3& scale() const { return chunk->scales[i]; }
      glm::mat4& world() const { return chunk->worlds[i]; }
      uint64_t& moveStamp() const { return chunk->moveStamps[i]; }
      uint64_t& markStamp() const { return chunk->markStamps[i]; }
      uint32_t& parent() const { return chunk->parents[i]; }
      uint8_t& flags() const { return chunk->flags[i]; }
    };
    // The chunk table; entries past the chunks made so far are null.
    static Chunk* const* Table() { return table_; }
    static Ref At(uint32_t slot) { return {table_[slot >> kChunkShift], slot & (kChunkSize - 1)}; }

   private:
    friend struct TransformSlotAllocator;
    static Chunk* table_[kMaxChunks];
  };
  uint32_t slot() const { return slot_; }
  static constexpr size_t kPoolChunkBytes = kObjectBytes * Slots::kChunkSize;

  // Degrees from a quaternion in the engine's convention (Z, then X, then Y).
  static glm::vec3 ToEuler(const glm::quat& q);
  static glm::quat FromEuler(const glm::vec3& degrees);

 private:
  friend class GameObject;
  friend class World;
  friend struct TransformSlotAllocator;
  Transform();
  // The object chunk's first block names its slot chunk and that chunk's number.
  struct PoolHeader {
    Slots::Chunk* chunk;
    uint32_t index;
  };
  // This transform's place in the slot arrays: pooled, from its address and its object chunk's
  // header (one line for thousands of transforms) instead of from the object.
  Slots::Ref Here() const {
    if constexpr (kPooled) {
      const auto at = reinterpret_cast<uintptr_t>(this);
      const uintptr_t base = at & ~(uintptr_t{kPoolChunkBytes} - 1);
      return {reinterpret_cast<const PoolHeader*>(base)->chunk, static_cast<uint32_t>((at & (kPoolChunkBytes - 1)) / kObjectBytes)};
    }
    return Slots::At(slot_);
  }
  static uint32_t SlotOfObject(const void* p);
  void Changed();
  void Moved() { Moved(Slots::At(slot_)); }
  // Changed and the move stamps: this transform's own and its ancestors' here, its children's
  // out of line.
  void Moved(const Slots::Ref& s) {
    const uint8_t flags = s.flags() |= Slots::kChanged | Slots::kDirty;
    // The ancestors' stamps, each written without being read, found through the parents'
    // slots (the transform objects are not visited).
    if (flags & Slots::kParented) {
      const uint64_t stamp = clock_.load(std::memory_order_relaxed);
      for (uint32_t up = s.parent(); up != Slots::kNone;) {
        const Slots::Ref a = Slots::At(up);
        a.moveStamp() = stamp;
        up = a.parent();
      }
    }
    // One test for the rarer rest, so a lone transform (most moved sprites) pays two branches.
    if (flags & (Slots::kWatched | Slots::kHasChildren)) [[unlikely]] {
      if (flags & Slots::kWatched) s.moveStamp() = clock_.load(std::memory_order_relaxed);
      if (flags & Slots::kHasChildren) ChildrenChanged();
    }
  }
  // After a stamp is read: whatever happens next is stamped later.
  static void Advance() { clock_.fetch_add(1, std::memory_order_relaxed); }
  // The slot, marked as one whose own moves write its move stamp from now on.
  Slots::Ref Watched() const {
    const Slots::Ref s = Slots::At(slot_);
    s.flags() |= Slots::kWatched;
    return s;
  }
  void ChildrenChanged();
  static std::atomic<uint64_t> clock_;
  // The local rotation and its kTurned flag.
  void StoreRotation(const glm::quat& q);
  // The local scale and its kScaled flag.
  void StoreScale(const glm::vec3& s);
  void RemoveChild(Transform* child);

  uint32_t slot_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
