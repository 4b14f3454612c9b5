// A handle read on another thread while the main thread destroys its object: under
// ThreadSanitizer (the tsan preset) this is the probe that once reported a race on the anchor.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/engine.h"

namespace rt {
namespace {

TEST(HandleAcrossThreads, ReadingWhileTheObjectIsDestroyedIsNoRaceAndSeesItGo) {
  Engine engine;
  GameObject* doomed = engine.createObject("Doomed");
  Handle<GameObject> handle(doomed);
  std::atomic<bool> reading{false};
  bool sawItGo = false;
  std::thread other([handle, &reading, &sawItGo] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    reading = true;
    while (std::chrono::steady_clock::now() < limit) {
      if (!handle) {
        sawItGo = true;
        return;
      }
    }
  });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!reading && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  engine.destroyNow(doomed);
  other.join();
  EXPECT_TRUE(sawItGo);
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace rt
