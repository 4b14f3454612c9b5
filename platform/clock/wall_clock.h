// The device's calendar clock: now in UTC and the local offset. Only the daily-reward calendar
// reads it; everything else runs on the engine's game clock. Tests put a FakeWallClock in its
// place to stand at any moment and jump hours or days at once.
#pragma once

#include <chrono>

#include "platform/clock/date_time.h"

namespace rt {

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual UtcTime nowUtc() const = 0;
  // The local offset from UTC in force at a moment (summer time included).
  virtual std::chrono::minutes offsetAt(UtcTime utc) const = 0;

  // The device's local time now.
  DateTime localNow() const {
    UtcTime u = nowUtc();
    return DateTime{u, offsetAt(u)};
  }

  // The clock scripts read: the one set by use(), or the system's. use() does not take
  // ownership; use(nullptr) goes back to the system clock.
  static void use(WallClock* clock);
  static WallClock& get();
};

// The operating system's clock and time zone.
class SystemWallClock final : public WallClock {
 public:
  UtcTime nowUtc() const override;
  std::chrono::minutes offsetAt(UtcTime utc) const override;
};

// A clock that only moves when told. While it is alive it is the clock scripts read; the one
// before it comes back when it goes.
class FakeWallClock final : public WallClock {
 public:
  explicit FakeWallClock(DateTime start);
  ~FakeWallClock() override;
  FakeWallClock(const FakeWallClock&) = delete;
  FakeWallClock& operator=(const FakeWallClock&) = delete;

  UtcTime nowUtc() const override { return now_.utc; }
  std::chrono::minutes offsetAt(UtcTime) const override { return now_.offset; }

  void set(DateTime moment) { now_ = moment; }
  void advance(TimeSpan by) { now_.utc += by; }
  // A new time zone (or summer time): the moment stays, its wall-clock reading changes.
  void setOffset(std::chrono::minutes offset) { now_.offset = offset; }

 private:
  DateTime now_;
  WallClock* previous_;
};

}  // namespace rt
