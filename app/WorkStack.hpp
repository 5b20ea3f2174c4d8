// WorkStack: the explicit stack that tree walks use in place of the call stack.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace Main {

/// A last-in first-out list of small trivially copyable entries. The first N entries live
/// inline, so walks over shallow trees allocate nothing; deeper ones spill to the heap.
template <class T, std::size_t N = 64>
class WorkStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  bool empty() const noexcept { return size_ == 0; }

  /// Adds v on top. Raises std::bad_alloc only when spilling past N entries.
  void push(const T& v) {
    if (size_ < N) {
      inline_[size_] = v;
    } else {
      spill_.push_back(v);
    }
    ++size_;
  }

  /// Removes and returns the top entry. Precondition: !empty().
  T pop() noexcept {
    --size_;
    if (size_ < N) return inline_[size_];
    T v = spill_.back();
    spill_.pop_back();
    return v;
  }

 private:
  std::array<T, N> inline_;
  std::vector<T> spill_;
  std::size_t size_ = 0;
};

}  // namespace Main
