/*
 * Gives every object an instance id and a slot in a process-wide table, through which handles find
 * it. A handle resolves only while its generation equals the slot's; MarkDestroyed raises that
 * generation, so old handles fail even after the slot is reused. Allocation and release take the
 * table's lock, while Resolve relies on atomics alone.
 */
#include "engine/core/Object.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// Slots live in fixed chunks that never move, so Resolve reads them without a lock while
// other threads allocate.
constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
// 16384 chunks of 4096 slots leave room for about 67 million indices.
constexpr uint32_t kMaxChunks = 1u << 14;

struct Slot {
  std::atomic<Object*> object{nullptr};
  std::atomic<uint32_t> generation{1};
};

struct SlotTable {
  std::mutex lock;
  std::array<std::atomic<Slot*>, kMaxChunks> chunks{};
  std::vector<std::unique_ptr<Slot[]>> owned;
  std::vector<uint32_t> freeList;
  uint32_t used = 1;  // index 0 is "none"

  // The high bits pick the chunk and the low 12 the slot: index 5000 is slot 904 of chunk 1. Null
  // when that chunk has not been allocated.
  Slot* At(uint32_t index) {
    Slot* chunk = chunks[index >> kChunkBits].load(std::memory_order_acquire);
    return chunk ? &chunk[index & (kChunkSize - 1)] : nullptr;
  }

  Handle Allocate(Object* object) {
    std::lock_guard guard(lock);
    uint32_t index;
    if (!freeList.empty()) {
      index = freeList.back();
      freeList.pop_back();
    } else {
      index = used++;
      uint32_t chunk = index >> kChunkBits;
      // With the table full the object gets the empty handle, which resolves to null.
      if (chunk >= kMaxChunks) return {};
      if (!chunks[chunk].load()) {
        owned.push_back(std::make_unique<Slot[]>(kChunkSize));
        // Published with release order, so a reader that sees the pointer also sees the
        // constructed slots.
        chunks[chunk].store(owned.back().get(), std::memory_order_release);
      }
    }
    Slot* slot = At(index);
    slot->object.store(object, std::memory_order_release);
    return Handle{index, slot->generation.load()};
  }

  // Returns false for a handle already released, which lets MarkDestroyed run again from the
  // destructor without freeing the slot twice. After {7, 1} is released, the next object in slot 7
  // gets {7, 2}.
  bool Release(Handle handle) {
    std::lock_guard guard(lock);
    Slot* slot = At(handle.index);
    if (!slot || slot->generation.load() != handle.generation) return false;
    slot->object.store(nullptr, std::memory_order_release);
    uint32_t next = handle.generation + 1;
    // Generation 0 belongs to the empty handle, so a wrap goes on to 1.
    slot->generation.store(next == 0 ? 1 : next, std::memory_order_release);
    freeList.push_back(handle.index);
    return true;
  }
};

SlotTable& slots() {
  static SlotTable* table = new SlotTable();  // never destroyed: objects may outlive statics
  return *table;
}

std::atomic<int> nextInstanceId{1};

}  // namespace

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)), name_(std::move(name)) {
  handle_ = slots().Allocate(this);
}

Object::~Object() { MarkDestroyed(); }

void Object::MarkDestroyed() {
  // Counts only real releases, so a repeated call does not move the counter.
  if (handle_.index != 0 && slots().Release(handle_)) released_.fetch_add(1, std::memory_order_acq_rel);
  destroyed_ = true;
}

Object* Object::Resolve(Handle handle) {
  if (handle.index == 0) return nullptr;
  Slot* slot = slots().At(handle.index);
  if (!slot || slot->generation.load(std::memory_order_acquire) != handle.generation) return nullptr;
  return slot->object.load(std::memory_order_acquire);
}

}  // namespace engine
