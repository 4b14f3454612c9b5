// The game clock. One global time scale; the frame step is the real step times the scale.
#pragma once

#include <cstdint>

namespace rt {

class Time {
 public:
  static constexpr float kFixedStep = 0.02f;

  // Game-time step of the current frame (the fixed step while fixed-step calls run).
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime() { return kFixedStep; }
  // Game time since the engine started, and real (unscaled) time.
  static double time();
  static double realtime();
  static float timeScale();
  // Negative scales are bad data: they are logged and read as 0.
  static void setTimeScale(float scale);
  static uint64_t frameCount();
  static bool inFixedStep();
};

}  // namespace rt
