// The engine's clock state behind rt::Time. Only the engine writes it.
#pragma once

#include <cstdint>

namespace rt::detail {

struct Clock {
  double gameTime = 0;
  double realTime = 0;
  float dt = 0;
  float unscaledDt = 0;
  float scale = 1;
  uint64_t frame = 0;
  bool inFixed = false;
};

// A plain global, constant-initialised: the per-frame calls read it without a guard.
inline Clock gClock;
inline Clock& clock() {
  return gClock;
}

}  // namespace rt::detail
