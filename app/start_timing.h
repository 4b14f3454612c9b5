// --timing: how long the game took to its first frame, and how many shared libraries it had
// loaded by then, on stderr once that frame has been drawn (or would have been, headless).
#pragma once

#include <chrono>

#include "platform/core/engine.h"

namespace roadtest {

class StartTiming : public rt::System {
 public:
  StartTiming(rt::Engine& engine, std::chrono::steady_clock::time_point started);
  ~StartTiming() override;
  StartTiming(const StartTiming&) = delete;
  StartTiming& operator=(const StartTiming&) = delete;

  void draw() override;

 private:
  rt::Engine& engine_;
  std::chrono::steady_clock::time_point started_;
  bool told_ = false;
};

// Shared objects mapped into the process now (the executable itself not counted).
int sharedLibrariesLoaded();

}  // namespace roadtest
