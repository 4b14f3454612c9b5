// Wall-clock moments for the few rules that read the device clock (the daily-reward calendar),
// and their round-trip text form: "2026-12-23T05:34:08.1234567+01:00", seven digits of fraction
// and the local offset. The text is written and read digit by digit, never through a locale, so
// a claim stored on a phone set to one language reads back the same on any other.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/reflect.h"

namespace rt {

// Spans in ticks of 100 ns, the resolution of the stored text.
using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using UtcTime = std::chrono::time_point<std::chrono::system_clock, TimeSpan>;

// A moment together with the local offset it was seen at; its wall-clock time is utc + offset.
// Differences are taken between the moments, so a change of offset (summer time, travel) does
// not add or remove hours from a span.
struct DateTime {
  UtcTime utc{};
  std::chrono::minutes offset{0};

  // 0001-01-01T00:00:00 and 9999-12-31T23:59:59.9999999 on the wall clock: what the text form
  // can hold.
  static DateTime minValue();
  static DateTime maxValue();

  UtcTime local() const { return utc + offset; }
  // Whether the wall-clock time lies between minValue and maxValue.
  bool representable() const;

  friend DateTime operator+(DateTime t, TimeSpan s) {
    t.utc += s;
    return t;
  }
  friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return a.utc - b.utc; }
  friend bool operator==(const DateTime& a, const DateTime& b) = default;
};

// Builds a moment from wall-clock fields and an offset (tests, tools).
DateTime makeDateTime(int year, unsigned month, unsigned day, int hour, int minute, int second,
                      int64_t ticks = 0, std::chrono::minutes offset = std::chrono::minutes{0});

// The "O" form: yyyy-MM-ddTHH:mm:ss.fffffff followed by +HH:mm or -HH:mm.
std::string formatRoundTrip(const DateTime& t);
// Reads what formatRoundTrip writes (a "Z" in place of the offset is read as UTC). Anything
// else, a field out of range included, gives nothing.
std::optional<DateTime> parseRoundTrip(std::string_view text);

// Scene files and scenarios write a moment in its round-trip form...
template <>
struct Codec<DateTime> {
  static constexpr const char* name = "date-time";
  static bool decode(const Value& v, DateTime& out, DecodeContext& ctx);
  static Value encode(const DateTime& in) { return Value(formatRoundTrip(in)); }
};

// ...and a span as a number of seconds.
template <>
struct Codec<TimeSpan> {
  static constexpr const char* name = "seconds";
  static bool decode(const Value& v, TimeSpan& out, DecodeContext& ctx);
  static Value encode(const TimeSpan& in);
};

}  // namespace rt
