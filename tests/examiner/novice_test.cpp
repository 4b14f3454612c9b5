// The novice's hands and feet: keys only, on or off, and late by its reaction time.
#include <gtest/gtest.h>

#include <set>

#include "examiner/Novice.h"

namespace exam {
namespace {

constexpr float kStep = 0.02f;

TEST(Novice, OnlyEverHoldsKeysOnOrOff) {
  Novice novice(7);
  std::set<float> steer, throttle, brake;
  // Wishes of every kind: gentle and sharp steering both ways, cruising, slowing, stopping,
  // backing up.
  auto w = [](float steer, float throttle, float brake) {
    return Controls{.throttle = throttle, .brake = brake, .steer = steer};
  };
  const Controls wishes[] = {w(0.2f, 0, 0.3f), w(0.5f, 0.3f, 0),  w(-0.35f, 0.7f, 0),
                             w(1, 0.1f, 0),    w(-1, 0, 1),       w(0.05f, 0.15f, 0),
                             w(0, -0.5f, 0),   w(0.6f, -0.5f, 0), w(0, 0, 0.4f)};
  const float wantKmh[] = {30, 20, 0, 12, 45};
  float wheel = 0, kmh = 0;
  for (const Controls& wish : wishes)
    for (float want : wantKmh)
      for (int i = 0; i < 40; ++i) {
        Controls keys = novice.step(wish, want, kmh, wheel, kStep);
        steer.insert(keys.steer);
        throttle.insert(keys.throttle);
        brake.insert(keys.brake);
        // A crude car, enough to make the keys change.
        wheel = std::clamp(wheel + (keys.steer - wheel) * 0.2f, -1.0f, 1.0f);
        kmh += keys.throttle * 0.5f - keys.brake * 1.5f;
        kmh = std::clamp(kmh, -10.0f, 50.0f);
      }
  EXPECT_EQ(steer, (std::set<float>{-1, 0, 1}));
  EXPECT_EQ(throttle, (std::set<float>{-0.6f, 0, 1})) << "-0.6: the brake key reversing";
  EXPECT_EQ(brake, (std::set<float>{0, 1}));
}

TEST(Novice, ActsAReactionTimeAfterTheWish) {
  for (uint32_t seed : {1u, 2u, 3u, 40u}) {
    SCOPED_TRACE(seed);
    Novice novice(seed);
    float reaction = novice.style().reactionSeconds;
    EXPECT_GE(reaction, 0.2f);
    EXPECT_LE(reaction, 0.3f);
    // Cruising straight, then the wish turns hard right and asks for a stop.
    Controls cruise{.throttle = 0.2f}, turn{.throttle = 0, .brake = 1, .steer = 1};
    for (int i = 0; i < 50; ++i) novice.step(cruise, 30, 30, 0, kStep);
    float waited = 0;
    Controls keys = novice.step(turn, 0, 30, 0, kStep);
    while (keys.steer == 0 && waited < 2) {
      waited += kStep;
      keys = novice.step(turn, 0, 30, 0, kStep);
    }
    EXPECT_NEAR(waited, reaction, kStep * 1.5f);
    EXPECT_EQ(keys.steer, 1);
    EXPECT_EQ(keys.brake, 1);
    EXPECT_EQ(keys.throttle, 0);
  }
}

TEST(Novice, EachSeedIsOneLearnerAndSeedsDiffer) {
  Novice a(5), b(5), c(6);
  EXPECT_EQ(a.style().reactionSeconds, b.style().reactionSeconds);
  EXPECT_EQ(a.style().townKmh, b.style().townKmh);
  EXPECT_NE(a.style().reactionSeconds, c.style().reactionSeconds);
}

}  // namespace
}  // namespace exam
