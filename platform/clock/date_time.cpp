/*
 * Converts between moments, calendar fields and the fixed-width date-time text, and decodes spans
 * from numbers. Building and parsing meet in wallClock, which gives a wall-clock reading that the
 * caller turns into UTC by subtracting the offset; formatting goes the other way through local().
 * Parsing checks length, separators and digits before it checks ranges.
 */
#include "platform/clock/date_time.h"

#include <cassert>
#include <cmath>

namespace rt {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr size_t kStampLength = 27;  // yyyy-MM-ddTHH:mm:ss.fffffff
constexpr int kMaxOffsetMinutes = 14 * 60;

// Writes exactly width digits, at most 20, filling from the right: 7 at width 2 gives "07". Digits
// that do not fit are dropped, and so is the sign.
void putDigits(std::string& out, int64_t value, int width) {
  char digits[20];
  if (value < 0) value = -value;
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<size_t>(width));
}

// The digits at text[at, at + width), or nothing when one of them is not a digit.
std::optional<int64_t> readDigits(std::string_view text, size_t at, size_t width) {
  int64_t value = 0;
  for (size_t i = at; i < at + width; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The date is read as if in UTC, so the result is a wall-clock reading held in a UtcTime, not yet
// a moment. Nothing is range-checked here: hour 25 would run on into the next day.
UtcTime wallClock(std::chrono::year_month_day date, int hour, int minute, int second,
                  int64_t ticks) {
  return UtcTime{std::chrono::sys_days{date}.time_since_epoch()} + hours{hour} + minutes{minute} +
         seconds{second} + TimeSpan{ticks};
}

// "-05:30" gives 5 * 60 + 30 = 330, negated to -330. The size check comes before the indexed reads
// to keep them inside the text.
std::optional<minutes> readOffset(std::string_view text) {
  if (text == "Z") return minutes{0};
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
  auto h = readDigits(text, 1, 2);
  auto m = readDigits(text, 4, 2);
  if (!h || !m || *m > 59) return std::nullopt;
  int64_t total = *h * 60 + *m;
  if (total > kMaxOffsetMinutes) return std::nullopt;
  return minutes{text[0] == '-' ? -total : total};
}

}  // namespace

DateTime makeDateTime(int year, unsigned month, unsigned day, int hour, int minute, int second,
                      int64_t ticks, std::chrono::minutes offset) {
  std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                   std::chrono::day{day}};
  assert(date.ok() && "makeDateTime: no such day");
  return DateTime{wallClock(date, hour, minute, second, ticks) - offset, offset};
}

DateTime DateTime::minValue() {
  return makeDateTime(1, 1, 1, 0, 0, 0);
}

DateTime DateTime::maxValue() {
  return makeDateTime(9999, 12, 31, 23, 59, 59, 9'999'999);
}

bool DateTime::representable() const {
  // Compares wall-clock readings because the text stores those: 9999-12-31 23:30 UTC at +01:00
  // falls in year 10000 and is refused.
  return local() >= minValue().local() && local() <= maxValue().local();
}

std::string formatRoundTrip(const DateTime& t) {
  const UtcTime local = t.local();
  // floor, not a truncating cast: before 1970 truncation would round up to the next day and leave
  // a negative time of day.
  const auto day = std::chrono::floor<days>(local);
  const std::chrono::year_month_day date{std::chrono::sys_days{day.time_since_epoch()}};
  int64_t tick = (local - day).count();
  const int64_t perSecond = TimeSpan::period::den;
  const int64_t fraction = tick % perSecond;
  // From here tick is whole seconds since midnight: 20048 gives 20048 / 3600 = 5, 20048 / 60 % 60
  // = 34 and 20048 % 60 = 8, written 05:34:08.
  tick /= perSecond;

  std::string out;
  out.reserve(kStampLength + 6);
  putDigits(out, static_cast<int>(date.year()), 4);
  out += '-';
  putDigits(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  putDigits(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  putDigits(out, tick / 3600, 2);
  out += ':';
  putDigits(out, tick / 60 % 60, 2);
  out += ':';
  putDigits(out, tick % 60, 2);
  out += '.';
  putDigits(out, fraction, 7);
  const int64_t offset = t.offset.count();
  // The sign is written apart since putDigits drops it: -330 splits into -5 and -30 and comes out
  // as -05:30.
  out += offset < 0 ? '-' : '+';
  putDigits(out, offset / 60, 2);
  out += ':';
  putDigits(out, offset % 60, 2);
  return out;
}

std::optional<DateTime> parseRoundTrip(std::string_view text) {
  // Keeps the fixed positions below in range, which readDigits does not check, and leaves at least
  // one character for the offset.
  if (text.size() <= kStampLength) return std::nullopt;
  static constexpr std::pair<size_t, char> kSeparators[] = {{4, '-'},  {7, '-'},  {10, 'T'},
                                                            {13, ':'}, {16, ':'}, {19, '.'}};
  for (auto [at, c] : kSeparators)
    if (text[at] != c) return std::nullopt;
  auto year = readDigits(text, 0, 4);
  auto month = readDigits(text, 5, 2);
  auto day = readDigits(text, 8, 2);
  auto hour = readDigits(text, 11, 2);
  auto minute = readDigits(text, 14, 2);
  auto second = readDigits(text, 17, 2);
  auto fraction = readDigits(text, 20, 7);
  auto offset = readOffset(text.substr(kStampLength));
  if (!year || !month || !day || !hour || !minute || !second || !fraction || !offset)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(*year)},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // The calendar type accepts year 0, so it is refused by hand; date.ok() catches days such as 30
  // February.
  if (*year < 1 || !date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const UtcTime local = wallClock(date, static_cast<int>(*hour), static_cast<int>(*minute),
                                  static_cast<int>(*second), *fraction);
  return DateTime{local - *offset, *offset};
}

bool Codec<DateTime>::decode(const Value& v, DateTime& out, DecodeContext& ctx) {
  if (!v.isString()) return ctx.fail("expected a date-time text, got " + v.toString());
  auto parsed = parseRoundTrip(v.asString());
  if (!parsed)
    return ctx.fail("\"" + v.asString() +
                    "\" is not a date-time like 2026-12-23T05:34:08.1234567+01:00");
  out = *parsed;
  return true;
}

bool Codec<TimeSpan>::decode(const Value& v, TimeSpan& out, DecodeContext& ctx) {
  // About 3000 years either way: far more than any test offset, and well inside 64-bit ticks.
  constexpr double kLimitSeconds = 1e11;
  if (!v.isNumber()) return ctx.fail("expected a number of seconds, got " + v.toString());
  const double s = v.asNumber();
  // isfinite is needed because a NaN would pass the comparison. The limit is 1e18 ticks, under the
  // 9.2e18 an int64_t holds.
  if (!std::isfinite(s) || std::fabs(s) > kLimitSeconds)
    return ctx.fail(v.toString() + " seconds is outside the range of a span");
  out = TimeSpan{std::llround(s * TimeSpan::period::den)};
  return true;
}

Value Codec<TimeSpan>::encode(const TimeSpan& in) {
  // The cast comes before the division to keep the fraction: 2,500,000 ticks give 0.25.
  return Value(static_cast<double>(in.count()) / TimeSpan::period::den);
}

}  // namespace rt
