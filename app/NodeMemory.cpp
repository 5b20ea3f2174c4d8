// Making, retiring and freeing the slabs that expression nodes live in.
#include "app/NodeMemory.hpp"

#include <new>
#include <utility>

namespace Main::NodeMemory {

namespace {

constexpr std::align_val_t slabAlign{slabSize};

std::byte* firstBlock(Slab* slab) noexcept {
  return reinterpret_cast<std::byte*>(slab) + blockSize;
}

// A slab whose blocks all count as not given back, none of them handed out yet.
Slab* newSlab() {
  void* memory = ::operator new(slabSize, slabAlign);
  Slab* slab = new (memory) Slab{blocksPerSlab};
  ASAN_POISON_MEMORY_REGION(firstBlock(slab), blocksPerSlab * blockSize);
  return slab;
}

// Gives back the blocks of the thread's slab that it never handed out, and leaves it.
void retire(Cursor& at) noexcept {
  const auto unused =
      static_cast<std::uint32_t>(static_cast<std::size_t>(at.end - at.next) / blockSize);
  // With none unused, the slab may be gone already: its last block can have been given back.
  if (unused != 0) giveBack(slabOf(at.next), unused);
  at = Cursor{};
}

// Set once this thread's slab has been retired for good, as the thread ends.
constinit thread_local bool threadEnded = false;
// Set once the thread has arranged for its slabs to be retired when it ends.
constinit thread_local bool retiresAtEnd = false;

// An empty slab kept for this thread's next one, so that a steady stream of short-lived trees
// does not go to the heap for each slab; freed when the thread ends.
constinit thread_local Slab* spare = nullptr;

void freeSlab(Slab* slab) noexcept {
  ASAN_UNPOISON_MEMORY_REGION(slab, slabSize);
  slab->~Slab();
  ::operator delete(slab, slabSize, slabAlign);
}

// Retires the thread's slab and frees its spare when the thread ends, so that nothing stays
// counted for blocks that will never be handed out.
struct RetireAtThreadEnd {
  RetireAtThreadEnd() noexcept { retiresAtEnd = true; }
  RetireAtThreadEnd(const RetireAtThreadEnd&) = delete;
  RetireAtThreadEnd& operator=(const RetireAtThreadEnd&) = delete;
  ~RetireAtThreadEnd() {
    retire(cursor);
    if (spare != nullptr) freeSlab(std::exchange(spare, nullptr));
    threadEnded = true;
  }
};

}  // namespace

void* takeFromNewSlab() {
  if (threadEnded) {
    // Nodes made while the thread's last destructors run get a slab each, retired at once.
    Slab* alone = newSlab();
    alone->unreleased.store(1, std::memory_order_relaxed);
    ASAN_UNPOISON_MEMORY_REGION(firstBlock(alone), blockSize);
    return firstBlock(alone);
  }
  static thread_local RetireAtThreadEnd retireAtEnd;
  (void)retireAtEnd;
  retire(cursor);  // which may leave the slab as the spare, to be taken again at once
  Slab* slab = std::exchange(spare, nullptr);
  if (slab != nullptr) {
    slab->unreleased.store(blocksPerSlab, std::memory_order_relaxed);
  } else {
    slab = newSlab();
  }
  cursor = Cursor{firstBlock(slab), firstBlock(slab) + blocksPerSlab * blockSize};
  return take();
}

void giveBack(Slab* slab, std::uint32_t count) noexcept {
  // The step that takes the count to zero sees every earlier one, with what each thread did to
  // its blocks before, so the slab is freed after the last use of any of them.
  if (slab->unreleased.fetch_sub(count, std::memory_order_acq_rel) != count) return;
  if (spare == nullptr && retiresAtEnd && !threadEnded) {
    spare = slab;
    return;
  }
  freeSlab(slab);
}

}  // namespace Main::NodeMemory
