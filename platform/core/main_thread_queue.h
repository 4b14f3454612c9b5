// Actions handed to the main thread by other threads (ad networks, HTTP, consent). Pushing is
// safe from any thread; the engine drains the queue once per frame, in push order. Actions pushed
// while draining run in the next frame.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace rt {

class MainThreadQueue {
 public:
  void push(std::function<void()> action);
  // Runs what was queued before the call; returns how many ran.
  size_t drain();
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;
};

}  // namespace rt
