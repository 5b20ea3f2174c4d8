// NodeMemory: the slabs that expression nodes live in, handed out in order and freed whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <sanitizer/asan_interface.h>

namespace Main::NodeMemory {

/// The size and alignment of one block: room for one expression node.
inline constexpr std::size_t blockSize = 24;
inline constexpr std::size_t blockAlign = 8;

/// The bytes of a slab, which is also its alignment: a block's slab is its address rounded down.
inline constexpr std::size_t slabSize = 4096;

/// The header of a slab, in its first block. It counts the blocks not yet given back, those that
/// its thread has not handed out included until the thread moves on to another slab; the slab
/// goes back to the heap when the count reaches zero, whichever thread gives the last block.
struct Slab {
  std::atomic<std::uint32_t> unreleased;
};

/// The blocks of a slab, after its header.
inline constexpr std::uint32_t blocksPerSlab = slabSize / blockSize - 1;

/// Where this thread hands out its next block: the rest of its current slab.
struct Cursor {
  std::byte* next = nullptr;
  std::byte* end = nullptr;
};
inline constinit thread_local Cursor cursor;

/// Marks block as given back, or as handed out again, so that AddressSanitizer reports any use
/// of a node after its release; nothing without it.
inline void poison(void* block) noexcept {
  ASAN_POISON_MEMORY_REGION(block, blockSize);
}
inline void unpoison(void* block) noexcept {
  ASAN_UNPOISON_MEMORY_REGION(block, blockSize);
}

/// Moves this thread on to a new slab and hands out its first block. Raises std::bad_alloc.
void* takeFromNewSlab();

/// A block for one node, the next one of this thread's slab: consecutive nodes lie side by side,
/// whatever was freed before. Raises std::bad_alloc. Constant time; one heap allocation for
/// every blocksPerSlab blocks.
inline void* take() {
  Cursor& at = cursor;
  if (at.next == at.end) return takeFromNewSlab();
  void* block = at.next;
  at.next += blockSize;
  unpoison(block);
  return block;
}

/// The slab that holds block.
inline Slab* slabOf(const void* block) noexcept {
  return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(slabSize - 1));
}

/// Gives back count blocks of slab, which must have been handed out and not given back yet.
/// Frees the slab when they were its last ones. Safe from any thread.
void giveBack(Slab* slab, std::uint32_t count) noexcept;

/// Gives back blocks one at a time, counting them per slab, so that a run of blocks from one
/// slab costs a single atomic step. Everything is given back by the destructor at the latest.
class Returns {
 public:
  Returns() = default;
  Returns(const Returns&) = delete;
  Returns& operator=(const Returns&) = delete;
  ~Returns() { flush(); }

  void give(void* block) noexcept {
    Slab* slab = slabOf(block);
    if (slab != slab_) {
      flush();
      slab_ = slab;
    }
    poison(block);
    ++count_;
  }

 private:
  void flush() noexcept {
    if (count_ != 0) giveBack(slab_, count_);
    count_ = 0;
  }

  Slab* slab_ = nullptr;
  std::uint32_t count_ = 0;
};

}  // namespace Main::NodeMemory
