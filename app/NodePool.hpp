// NodeAllocator: the allocator that expression nodes come from, recycling fixed-size blocks.
#pragma once

#include <cstddef>
#include <new>

namespace Main {

namespace NodePool {

/// The size and alignment of one block: room for a node with its reference counts.
inline constexpr std::size_t blockSize = 64;
inline constexpr std::size_t blockAlign = 16;

/// A free block of this thread's pool, refilled from the heap in slabs when it runs dry.
/// Blocks are never returned to the heap: a pool keeps what was once live at the same time.
/// Raises std::bad_alloc when the heap is exhausted. Constant time.
void* take();
/// Hands block back to this thread's pool. Constant time.
void give(void* block) noexcept;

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
