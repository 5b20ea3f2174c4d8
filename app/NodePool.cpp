// The per-thread pools of blocks that expression nodes live in.
#include "app/NodePool.hpp"

namespace Main::NodePool {

namespace {

struct alignas(blockAlign) Block {
  union {
    Block* next;
    std::byte bytes[blockSize];
  };
};

constexpr std::size_t blocksPerSlab = 64;

// Each thread draws on its own free list, so no lock is needed; a block freed by another
// thread simply joins that thread's list.
thread_local Block* freeList = nullptr;

Block* refill() {
  auto* slab = static_cast<Block*>(
      ::operator new (blocksPerSlab * sizeof(Block), std::align_val_t{alignof(Block)}));
  for (std::size_t i = 0; i + 1 < blocksPerSlab; ++i) slab[i].next = &slab[i + 1];
  slab[blocksPerSlab - 1].next = nullptr;
  return slab;
}

}  // namespace

void* take() {
#ifdef __SANITIZE_ADDRESS__
  // Under AddressSanitizer every node comes from the heap, so a use after release is caught.
  return ::operator new (sizeof(Block), std::align_val_t{alignof(Block)});
#endif
  if (freeList == nullptr) freeList = refill();
  Block* block = freeList;
  freeList = block->next;
  return block;
}

void give(void* block) noexcept {
#ifdef __SANITIZE_ADDRESS__
  ::operator delete (block, std::align_val_t{alignof(Block)});
  return;
#endif
  auto* b = static_cast<Block*>(block);
  b->next = freeList;
  freeList = b;
}

}  // namespace Main::NodePool
