// WorkStack: the explicit stack that tree walks use in place of the call stack.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace Main {

/// A last-in first-out list of small trivially copyable entries. The first N entries live
/// inline, so walks over shallow trees allocate nothing; deeper ones move to the heap, doubling.
/// Push and pop are a compare, a store or load and a pointer step.
template <class T, std::size_t N = 64>
class WorkStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  WorkStack() noexcept = default;
  WorkStack(const WorkStack&) = delete;
  WorkStack& operator=(const WorkStack&) = delete;

  bool empty() const noexcept { return top_ == begin_; }

  /// Adds v on top. Raises std::bad_alloc only when growing past the inline entries.
  void push(const T& v) {
    if (top_ == end_) grow();
    *top_++ = v;
  }

  /// The top entry, to read or change in place. Precondition: !empty().
  T& top() noexcept { return top_[-1]; }

  /// Removes and returns the top entry. Precondition: !empty().
  T pop() noexcept { return *--top_; }

 private:
  void grow() {
    const std::size_t size = static_cast<std::size_t>(top_ - begin_);
    auto bigger = std::make_unique_for_overwrite<T[]>(2 * size);
    std::copy(begin_, top_, bigger.get());
    heap_ = std::move(bigger);
    begin_ = heap_.get();
    top_ = begin_ + size;
    end_ = begin_ + 2 * size;
  }

  std::array<T, N> inline_;
  std::unique_ptr<T[]> heap_;
  T* begin_ = inline_.data();
  T* top_ = inline_.data();
  T* end_ = inline_.data() + N;
};

}  // namespace Main
