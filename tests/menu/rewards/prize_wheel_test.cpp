// The prize-wheel component: where a draw lands, what a seed fixes, and a spin's course in game
// time up to its one call of the end-of-spin slot.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/wheel/prize_wheel.h"

namespace {

// Builds wheels, spins them by stepping the engine, and checks which piece comes up. makeWheel()
// sets pieces, duration and seed while the object is inactive, then installs a slot that pushes
// the landed piece's index to `ended`. Spin() starts or queues a spin, runFor() moves it on, and
// the tests read `ended` and the angle afterwards. Tests of pick() skip the spin and pass the draw
// value themselves.
rt::WheelPiece piece(const char* label, int amount, float chance) {
  rt::WheelPiece p;
  p.label = label;
  p.amount = amount;
  p.chance = chance;
  return p;
}

class Wheel : public ::testing::Test {
 protected:
  // The scale is set through a static call and one test sets it to 0, so it is put back before
  // each test.
  void SetUp() override { rt::Time::setTimeScale(1); }

  // A wheel on a hidden object, so that its pieces are in place before it wakes.
  rt::PrizeWheel* makeWheel(std::vector<rt::WheelPiece> pieces, float duration = 2, int seed = 7) {
    rt::GameObject* o = engine.createObject("Wheel");
    o->setActive(false);
    auto* w = o->addComponent<rt::PrizeWheel>();
    w->pieces = std::move(pieces);
    w->spinDuration = duration;
    w->seed = seed;
    o->setActive(true);
    w->setSpinEnd([this](const rt::WheelPiece& p) { ended.push_back(p.index); });
    return w;
  }

  rt::Engine engine;
  std::vector<int> ended;
};

TEST_F(Wheel, DrawsLandInProportionToTheChances) {
  // With weights 25, 0 and 75, piece 0 takes draws below 0.25 and piece 2 the rest. A draw of
  // exactly 0.25 belongs to the upper piece, and the weightless one is never reached.
  rt::PrizeWheel* w = makeWheel({piece("50", 50, 25), piece("none", 0, 0), piece("100", 100, 75)});
  struct Case {
    double u;
    int index;
  } cases[] = {{0.0, 0}, {0.2499, 0}, {0.25, 2}, {0.9999, 2}};
  for (const auto& c : cases) EXPECT_EQ(w->pick(c.u)->index, c.index) << c.u;
  EXPECT_EQ(w->pick(0.5)->amount, 100);
}

TEST_F(Wheel, WheelWithoutAnyChanceIsLoggedAndTreatsPiecesAlike) {
  rt::LogCapture log;
  // With no usable weight each piece gets a third, so 0.1, 0.5 and 0.9 fall on 0, 1 and 2.
  rt::PrizeWheel* w = makeWheel({piece("a", 1, 0), piece("b", 2, -5), piece("c", 3, NAN)});
  EXPECT_TRUE(log.contains("piece 1 (\"b\") has the chance", rt::LogLevel::Error));
  EXPECT_TRUE(log.contains("piece 2 (\"c\")", rt::LogLevel::Error));
  EXPECT_TRUE(log.contains("no piece has a chance", rt::LogLevel::Error));
  EXPECT_EQ(w->pick(0.1)->index, 0);
  EXPECT_EQ(w->pick(0.5)->index, 1);
  EXPECT_EQ(w->pick(0.9)->index, 2);

  rt::PrizeWheel* empty = makeWheel({});
  EXPECT_EQ(empty->pick(0.5), nullptr);
  empty->Spin();
  // Three seconds outlast the default spin of two, so a late call would show.
  engine.runFor(3);
  EXPECT_TRUE(ended.empty());
  EXPECT_TRUE(log.contains("has no pieces; the spin is ignored", rt::LogLevel::Error));
}

TEST_F(Wheel, SeedFixesTheOutcomesWhichFollowTheWeights) {
  auto outcomes = [&](int seed) {
    ended.clear();
    // With duration 0 each Spin() ends at once, so the loop fills `ended` without running the
    // engine.
    rt::PrizeWheel* w =
        makeWheel({piece("a", 1, 10), piece("b", 2, 30), piece("c", 3, 60)}, 0, seed);
    for (int i = 0; i < 3000; ++i) w->Spin();
    return ended;
  };
  std::vector<int> first = outcomes(42);
  ASSERT_EQ(first.size(), 3000u);
  EXPECT_EQ(outcomes(42), first);
  EXPECT_NE(outcomes(43), first);
  std::map<int, int> counts;
  for (int i : first) ++counts[i];
  // Weights of 10, 30 and 60 in 3000 spins give 300, 900 and 1800; the margins are over three
  // standard deviations.
  EXPECT_NEAR(counts[0], 300, 60);
  EXPECT_NEAR(counts[1], 900, 90);
  EXPECT_NEAR(counts[2], 1800, 100);
}

TEST_F(Wheel, SpinTurnsInGameTimeAndSettlesOnTheChosenPiece) {
  rt::PrizeWheel* w =
      makeWheel({piece("a", 1, 0), piece("b", 2, 0), piece("c", 3, 100), piece("d", 4, 0)}, 2.0f);
  w->Spin();
  engine.runFor(1.0);
  EXPECT_TRUE(w->isSpinning());
  EXPECT_TRUE(ended.empty());
  const float halfway = w->angle();
  EXPECT_GT(std::fabs(halfway), 1.0f);

  rt::Time::setTimeScale(0);
  engine.runFor(5.0);
  EXPECT_TRUE(ended.empty()) << "a paused game holds the wheel";
  EXPECT_EQ(w->angle(), halfway);

  rt::Time::setTimeScale(1);
  engine.runFor(0.9);
  EXPECT_TRUE(ended.empty());
  // Only unpaused time counts: 1.0 + 0.9 leaves the two-second spin unfinished, and 0.2 more ends
  // it.
  engine.runFor(0.2);
  EXPECT_EQ(ended, std::vector<int>{2});
  EXPECT_FALSE(w->isSpinning());
  // Four pieces: piece 2 sits under the pointer after half a turn.
  EXPECT_NEAR(w->angle(), 180.0f, 1e-3f);
  EXPECT_NEAR(w->gameObject().transform().localEulerAngles().z, 180.0f, 0.01f);
  engine.runFor(3.0);
  EXPECT_EQ(ended.size(), 1u) << "one spin, one call";
}

TEST_F(Wheel, RequestsDuringASpinAreEachSpunInTurn) {
  rt::PrizeWheel* w = makeWheel({piece("a", 1, 100)}, 1.0f);
  w->Spin();
  engine.runFor(0.5);
  w->Spin();
  w->Spin();
  EXPECT_EQ(w->queuedSpins(), 2);
  // At 1.1 s the first spin is over and the second runs; 2.0 more passes the third's end at 3.0.
  engine.runFor(0.6);
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_TRUE(w->isSpinning());
  engine.runFor(2.0);
  EXPECT_EQ(ended.size(), 3u);
  EXPECT_FALSE(w->isSpinning());
}

TEST_F(Wheel, SlotInPlaceAtTheEndIsTheOneCalledEvenWhenTheWheelWasHidden) {
  rt::PrizeWheel* w = makeWheel({piece("a", 1, 100)}, 1.0f);
  w->Spin();
  std::vector<int> second;
  w->setSpinEnd([&](const rt::WheelPiece& p) { second.push_back(p.amount); });
  w->gameObject().setActive(false);
  engine.runFor(1.1);
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(second, std::vector<int>{1});
}

}  // namespace
