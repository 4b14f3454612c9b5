// The game clock. One global time scale; the frame step is the real step times the scale.
#pragma once

#include <cstdint>

#include "platform/core/clock.h"

namespace rt {

class Time {
 public:
  static constexpr float kFixedStep = 0.02f;

  // Game-time step of the current frame (the fixed step while fixed-step calls run).
  static float deltaTime() { return detail::gClock.inFixed ? kFixedStep : detail::gClock.dt; }
  static float unscaledDeltaTime() { return detail::gClock.unscaledDt; }
  static float fixedDeltaTime() { return kFixedStep; }
  // Game time since the engine started, and real (unscaled) time.
  static double time() { return detail::gClock.gameTime; }
  static double realtime() { return detail::gClock.realTime; }
  static float timeScale() { return detail::gClock.scale; }
  // Negative scales are bad data: they are logged and read as 0.
  static void setTimeScale(float scale);
  static uint64_t frameCount() { return detail::gClock.frame; }
  static bool inFixedStep() { return detail::gClock.inFixed; }
};

}  // namespace rt
