// A shared_ptr slot that any thread may read, replace or compare-and-swap. The ad layer keeps its
// ad objects, its reward callback and its reload lists in these, because network callbacks write
// them from their own threads while the main thread reads them.
//
// std::atomic<std::shared_ptr> would do the same job, but the standard library of our toolchain
// releases its internal lock bit without a release order on the read path, and ThreadSanitizer
// (which CI runs) reports every use as a race. A short lock held only for the pointer copy does
// the same work and is understood by the sanitizer.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace rt {

template <class T>
class AtomicShared {
 public:
  AtomicShared() = default;
  explicit AtomicShared(std::shared_ptr<T> value) : value_(std::move(value)) {}
  AtomicShared(const AtomicShared&) = delete;
  AtomicShared& operator=(const AtomicShared&) = delete;

  std::shared_ptr<T> load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void store(std::shared_ptr<T> value) { exchange(std::move(value)); }
  // The old value is released after the lock is let go: its destructor may take locks of its own.
  std::shared_ptr<T> exchange(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    std::swap(value_, value);
    return value;
  }
  // Replaces the value with `desired` if it is still `expected` (same object); otherwise loads the
  // current value into `expected` and returns false.
  bool compareExchange(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
    std::shared_ptr<T> released;
    std::lock_guard lock(mutex_);
    if (value_ != expected) {
      expected = value_;
      return false;
    }
    released = std::exchange(value_, std::move(desired));
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> value_;
};

}  // namespace rt
