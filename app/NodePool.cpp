// Refilling the per-thread pools of blocks that expression nodes live in.
#include "app/NodePool.hpp"

namespace Main::NodePool {

namespace {

constexpr std::size_t blocksPerSlab = 64;

}  // namespace

Block* refill() {
  auto* slab = static_cast<Block*>(
      ::operator new (blocksPerSlab * sizeof(Block), std::align_val_t{alignof(Block)}));
  for (std::size_t i = 0; i + 1 < blocksPerSlab; ++i) slab[i].next = &slab[i + 1];
  slab[blocksPerSlab - 1].next = nullptr;
  return slab;
}

}  // namespace Main::NodePool
