#include "platform/core/time.h"

#include <cmath>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"

namespace rt {

namespace detail {
Clock& clock() {
  static Clock c;
  return c;
}
double gameTimeNow() {
  return clock().gameTime;
}
double realTimeNow() {
  return clock().realTime;
}
}  // namespace detail

float Time::deltaTime() {
  return detail::clock().inFixed ? kFixedStep : detail::clock().dt;
}
float Time::unscaledDeltaTime() {
  return detail::clock().unscaledDt;
}
double Time::time() {
  return detail::clock().gameTime;
}
double Time::realtime() {
  return detail::clock().realTime;
}
float Time::timeScale() {
  return detail::clock().scale;
}
uint64_t Time::frameCount() {
  return detail::clock().frame;
}
bool Time::inFixedStep() {
  return detail::clock().inFixed;
}

void Time::setTimeScale(float scale) {
  if (!(scale >= 0) || !std::isfinite(scale)) {
    Log::error("time scale " + std::to_string(scale) + " is not allowed; using 0");
    scale = 0;
  }
  detail::clock().scale = scale;
}

}  // namespace rt
