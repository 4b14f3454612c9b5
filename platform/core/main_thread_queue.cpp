#include "platform/core/main_thread_queue.h"

namespace rt {

void MainThreadQueue::push(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(action));
}

size_t MainThreadQueue::drain() {
  {
    std::lock_guard lock(mutex_);
    running_.swap(pending_);
  }
  // Run outside the lock so that an action may push more (they run next frame).
  size_t n = running_.size();
  for (auto& a : running_) a();
  running_.clear();
  return n;
}

size_t MainThreadQueue::size() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace rt
