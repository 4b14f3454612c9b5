/*
 * Gives plain-function access to the shared clock's game and real time, and checks a time scale
 * before storing it there.
 */
#include "platform/core/time.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/routine.h"

namespace rt {

namespace detail {
double gameTimeNow() {
  return gClock.gameTime;
}
double realTimeNow() {
  return gClock.realTime;
}
}  // namespace detail

void Time::setTimeScale(float scale) {
  // Written as a negation so that NaN, which fails every comparison, is caught too.
  if (!(scale >= 0) || !std::isfinite(scale)) {
    Log::error("time scale " + std::to_string(scale) + " is not allowed; using 0");
    scale = 0;
  }
  detail::gClock.scale = scale;
}

}  // namespace rt
