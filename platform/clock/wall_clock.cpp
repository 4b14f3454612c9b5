/*
 * Keeps one process-wide pointer to the clock in use and falls back to the system clock while it
 * is null.
 */
#include "platform/clock/wall_clock.h"

#include <ctime>

namespace rt {

namespace {

WallClock* gInUse = nullptr;

}  // namespace

void WallClock::use(WallClock* clock) {
  gInUse = clock;
}

WallClock& WallClock::get() {
  static SystemWallClock system;
  return gInUse ? *gInUse : system;
}

UtcTime SystemWallClock::nowUtc() const {
  return std::chrono::time_point_cast<TimeSpan>(std::chrono::system_clock::now());
}

std::chrono::minutes SystemWallClock::offsetAt(UtcTime utc) const {
  // floor keeps moments before 1970 in the right second; truncation would move them forward.
  const std::time_t t = std::chrono::floor<std::chrono::seconds>(utc).time_since_epoch().count();
  std::tm local{};
  // A moment the C library cannot place in the calendar is read as UTC.
  if (!localtime_r(&t, &local)) return std::chrono::minutes{0};
  return std::chrono::minutes{local.tm_gmtoff / 60};
}

// previous_ must read gInUse before use(this) overwrites it.
FakeWallClock::FakeWallClock(DateTime start) : now_(start), previous_(gInUse) {
  use(this);
}

FakeWallClock::~FakeWallClock() {
  // A clock installed after this one stays in use.
  if (gInUse == this) use(previous_);
}

}  // namespace rt
