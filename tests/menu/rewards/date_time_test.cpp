// The stored claim time: its "O" text, read back exactly, whatever the device language; and the
// clock the calendar reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <locale>
#include <string>

#include "platform/clock/date_time.h"
#include "platform/clock/wall_clock.h"

namespace {

using std::chrono::hours;
using std::chrono::minutes;

TEST(RoundTripText, WritesSevenFractionDigitsAndTheLocalOffset) {
  struct Case {
    rt::DateTime moment;
    const char* text;
  } cases[] = {
      {rt::makeDateTime(2026, 12, 23, 5, 34, 8, 1'234'567, hours{1}),
       "2026-12-23T05:34:08.1234567+01:00"},
      {rt::makeDateTime(2024, 2, 29, 23, 59, 59, 9'999'999, -(hours{5} + minutes{30})),
       "2024-02-29T23:59:59.9999999-05:30"},
      {rt::makeDateTime(1969, 7, 20, 20, 17, 40), "1969-07-20T20:17:40.0000000+00:00"},
      {rt::DateTime::minValue(), "0001-01-01T00:00:00.0000000+00:00"},
      {rt::DateTime::maxValue(), "9999-12-31T23:59:59.9999999+00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::formatRoundTrip(c.moment), c.text);
    auto back = rt::parseRoundTrip(c.text);
    ASSERT_TRUE(back.has_value()) << c.text;
    EXPECT_EQ(*back, c.moment) << c.text;
  }
}

// A language whose numbers group thousands and use a decimal comma, as many phones are set to.
struct CommaNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(RoundTripText, DoesNotFollowTheDeviceLanguage) {
  const std::locale before =
      std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
  const rt::DateTime moment = rt::makeDateTime(2026, 12, 23, 5, 34, 8, 1'234'567, hours{1});
  const std::string text = rt::formatRoundTrip(moment);
  const auto back = rt::parseRoundTrip(text);
  std::locale::global(before);
  EXPECT_EQ(text, "2026-12-23T05:34:08.1234567+01:00");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, moment);
}

TEST(RoundTripText, ReadsUtcAndComparesMomentsNotWallClocks) {
  auto utc = rt::parseRoundTrip("2026-03-29T00:30:00.0000000Z");
  auto winter = rt::parseRoundTrip("2026-03-29T01:30:00.0000000+01:00");
  auto summer = rt::parseRoundTrip("2026-03-29T03:30:00.0000000+02:00");
  ASSERT_TRUE(utc && winter && summer);
  EXPECT_EQ(winter->utc, utc->utc);
  // Two wall-clock hours apart across the change to summer time, one hour in fact.
  EXPECT_EQ(*summer - *winter, rt::TimeSpan{hours{1}});
  EXPECT_EQ(rt::formatRoundTrip(*summer), "2026-03-29T03:30:00.0000000+02:00");
}

TEST(RoundTripText, RefusesAnythingElse) {
  const char* bad[] = {
      "",
      "yesterday",
      "2026-12-23T05:34:08",                 // no fraction, no offset
      "2026-12-23T05:34:08.123+01:00",       // three fraction digits
      "2026-12-23T05:34:08.1234567",         // no offset
      "2026-12-23 05:34:08.1234567+01:00",   // a space for the T
      "2026-13-23T05:34:08.1234567+01:00",   // month 13
      "2025-02-29T05:34:08.1234567+01:00",   // not a leap year
      "2026-12-23T24:00:00.0000000+01:00",   // hour 24
      "2026-12-23T05:60:08.1234567+01:00",   // minute 60
      "2026-12-23T05:34:08.1234567+15:00",   // no such offset
      "2026-12-23T05:34:08.1234567+01:60",   // offset minute 60
      "2026-12-23T05:34:08.1234567+0100",    // offset without its colon
      "2026-12-23T05:34:08.1234567+01:00 ",  // trailing space
      "0000-12-23T05:34:08.1234567+01:00",   // year 0
      "2026-1a-23T05:34:08.1234567+01:00",   // a letter for a digit
      "23.12.2026 05:34:08",                 // another language's form
  };
  for (const char* text : bad) EXPECT_FALSE(rt::parseRoundTrip(text).has_value()) << text;
}

TEST(WallClock, FakeStandsInWhileAliveAndMovesOnlyWhenTold) {
  const rt::DateTime start = rt::makeDateTime(2026, 12, 23, 5, 34, 8, 0, hours{1});
  {
    rt::FakeWallClock fake(start);
    EXPECT_EQ(rt::WallClock::get().localNow(), start);
    fake.advance(hours{30});
    EXPECT_EQ(rt::WallClock::get().localNow(), start + hours{30});
    fake.setOffset(hours{-3});
    EXPECT_EQ(rt::formatRoundTrip(rt::WallClock::get().localNow()),
              "2026-12-24T07:34:08.0000000-03:00");
  }
  EXPECT_NE(dynamic_cast<rt::SystemWallClock*>(&rt::WallClock::get()), nullptr);
}

TEST(WallClock, SystemClockGivesTheZonesOffsetForEachDate) {
  const char* before = std::getenv("TZ");
  const std::string saved = before ? before : "";
  // A rule spelled out in the variable itself, so the test needs no time-zone files.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  rt::SystemWallClock system;
  const minutes january = system.offsetAt(rt::makeDateTime(2026, 1, 15, 12, 0, 0).utc);
  const minutes july = system.offsetAt(rt::makeDateTime(2026, 7, 15, 12, 0, 0).utc);
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(january, hours{1});
  EXPECT_EQ(july, hours{2});
  const auto now = std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(system.nowUtc() - now), std::chrono::seconds{5});
}

}  // namespace
