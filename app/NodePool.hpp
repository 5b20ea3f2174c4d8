// NodeAllocator: the allocator that expression nodes come from, recycling fixed-size blocks.
#pragma once

#include <cstddef>
#include <new>

namespace Main {

namespace NodePool {

/// The size and alignment of one block: room for a node with its reference counts.
inline constexpr std::size_t blockSize = 64;
inline constexpr std::size_t blockAlign = 16;

/// A free block, linked to the next one.
struct alignas(blockAlign) Block {
  union {
    Block* next;
    std::byte bytes[blockSize];
  };
};

/// This thread's free blocks. Each thread draws on its own list, so no lock is needed; a block
/// freed by another thread simply joins that thread's list.
inline thread_local Block* freeList = nullptr;

/// A new slab of free blocks, linked in order. Raises std::bad_alloc.
Block* refill();

/// A free block of this thread's pool, refilled from the heap in slabs when it runs dry.
/// Blocks are never returned to the heap: a pool keeps what was once live at the same time.
/// Raises std::bad_alloc when the heap is exhausted. Constant time.
inline void* take() {
#ifdef __SANITIZE_ADDRESS__
  // Under AddressSanitizer every node comes from the heap, so a use after release is caught.
  return ::operator new (sizeof(Block), std::align_val_t{alignof(Block)});
#else
  if (freeList == nullptr) freeList = refill();
  Block* block = freeList;
  freeList = block->next;
  return block;
#endif
}

/// Hands block back to this thread's pool. Constant time.
inline void give(void* block) noexcept {
#ifdef __SANITIZE_ADDRESS__
  ::operator delete (block, std::align_val_t{alignof(Block)});
#else
  auto* b = static_cast<Block*>(block);
  b->next = freeList;
  freeList = b;
#endif
}

}  // namespace NodePool

/// A standard allocator over NodePool for single objects that fit a block, and the heap
/// otherwise. Stateless: every instance can free what any other one allocated.
template <class T>
struct NodeAllocator {
  using value_type = T;

  NodeAllocator() = default;
  template <class U>
  NodeAllocator(const NodeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (fitsBlock(n)) return static_cast<T*>(NodePool::take());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (fitsBlock(n)) {
      NodePool::give(p);
    } else {
      ::operator delete(p);
    }
  }

  template <class U>
  friend bool operator==(const NodeAllocator&, const NodeAllocator<U>&) noexcept {
    return true;
  }

 private:
  static constexpr bool fitsBlock(std::size_t n) noexcept {
    return n == 1 && sizeof(T) <= NodePool::blockSize && alignof(T) <= NodePool::blockAlign;
  }
};

}  // namespace Main
