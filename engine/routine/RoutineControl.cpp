#include "engine/routine/RoutineControl.h"

#include <new>

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // plain allocations, so that the sanitizer sees every block
#else
constexpr bool kPooled = true;
#endif

union Block {
  Block* next;
  alignas(RoutineControl) unsigned char bytes[sizeof(RoutineControl)];
};

// Free blocks, carved from slabs that are kept for the thread's life (they are reused, never
// returned).
struct Pool {
  static constexpr size_t kBlocksPerSlab = 256;
  Block* free = nullptr;

  void* Take() {
    if (!free) {
      auto* slab = static_cast<Block*>(::operator new(sizeof(Block) * kBlocksPerSlab));
      for (size_t i = kBlocksPerSlab; i-- > 0;) Give(&slab[i]);
    }
    Block* block = free;
    free = block->next;
    return block;
  }
  void Give(void* memory) {
    auto* block = static_cast<Block*>(memory);
    block->next = free;
    free = block;
  }
};

thread_local Pool pool;

}  // namespace

void* RoutineControl::operator new(size_t size) {
  if (!kPooled || size != sizeof(RoutineControl)) return ::operator new(size);
  return pool.Take();
}

void RoutineControl::operator delete(void* block, size_t size) noexcept {
  if (!kPooled || size != sizeof(RoutineControl)) return ::operator delete(block);
  pool.Give(block);
}

}  // namespace engine
