// Fixed replays hash the final state of every object. Two runs must agree to the bit, or recorded
// examiner runs and bug reports would not replay; and each replay must give the hash checked in
// below, so that a change of behaviour cannot pass by moving both runs alike.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <string>

#include "examiner/ExamSession.h"
#include "platform/bodies/bodies.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"
#include "platform/vehicle/vehicle.h"

namespace rt {
namespace {

// ---- Golden values ----
// The behaviour the replays pin, one place for all of them. A change that alters a replay on
// purpose (car handling, the physics step, a level's layout, the examiner's driving) sets the new
// value here in the same commit, with a line in the commit message saying why.
constexpr uint64_t kPhysicsDemoGolden = 0x1f1634dec8920381;
constexpr uint64_t kExaminedLevelGolden = 0x84261748d704dd07;
constexpr const char* kExaminedLevel = "T1_L1";
constexpr const char* kExaminedBrokenRule = "red-light";

struct Hash {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  size_t objects = 0;                   // how many objects went in
  void mix(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Every object, or only those with a rigid body: a level's screens and labels move with every
  // change of layout, and the examined level pins the driving, not the UI.
  void mixObjects(const Engine& engine, bool bodiesOnly = false) {
    for (auto& o : engine.objects()) {
      if (bodiesOnly && !o->getComponent<Rigidbody>()) continue;
      ++objects;
      Vec3 p = o->transform().position();
      Quat q = o->transform().rotation();
      mix(&p, sizeof p);
      mix(&q, sizeof q);
    }
  }
};

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
  return text;
}

// What a failed golden check says: the value now, and what to do when the change is meant.
std::string goldenMessage(const char* what, const char* constant, uint64_t actual) {
  return std::string(what) + " now hashes to " + hex(actual) +
         ". If this change of behaviour is meant, update the golden value: set " + constant +
         " in tests/platform/bodies/replay_test.cpp to " + hex(actual) +
         " in the same commit, with a line in the commit message saying why. If it is not "
         "meant, something changed how the game plays.";
}

constexpr int kDemoFrames = 900;

uint64_t physicsDemoHash() {
  Engine engine;
  EngineSystems systems(engine);
  Input::reset();
  EXPECT_TRUE(engine.loadSceneNow("PhysicsDemo"));
  engine.findFirst<CarController>()->startEngine();
  Input::setHeld("throttle", true);
  for (int f = 0; f < kDemoFrames; ++f) {
    if (f == 300) Input::setAxis("steer", 0.3f);
    if (f == 420) Input::setAxis("steer", 0);
    engine.runFrame(1.0 / 60.0);
  }
  Input::reset();
  Hash h;
  h.mixObjects(engine);
  return h.h;
}

// The examiner drives the level breaking one rule; its report (every event with its time) and
// the final state of the level's bodies make the hash.
uint64_t examinedLevelHash(std::string& report) {
  Log::setStderr(false);
  Engine engine;
  EngineSystems systems(engine);
  Input::reset();
  std::ostringstream out;
  uint64_t result = 0;
  {
    exam::ExamSession session(engine, out);
    std::string error;
    EXPECT_TRUE(session.plan(kExaminedLevel, kExaminedBrokenRule, error)) << error;
    session.runHeadless();
    EXPECT_EQ(session.reports().size(), 1u);
    report = out.str();
    Hash h;
    h.mix(report.data(), report.size());
    h.mixObjects(engine, true);
    EXPECT_GT(h.objects, 0u) << "no body left in the level to pin";
    result = h.h;
  }
  Input::reset();
  Log::setStderr(true);
  return result;
}

TEST(Replay, ThePhysicsDemoGivesTheSameHashTwiceAndTheGoldenOne) {
  const uint64_t a = physicsDemoHash();
  const uint64_t b = physicsDemoHash();
  EXPECT_EQ(hex(a), hex(b)) << "two runs of the same inputs differ";
  EXPECT_EQ(hex(a), hex(kPhysicsDemoGolden))
      << goldenMessage("The physics demo after 900 frames", "kPhysicsDemoGolden", a);
}

TEST(Replay, TheExaminedLevelGivesTheSameHashTwiceAndTheGoldenOne) {
  std::string first, second;
  const uint64_t a = examinedLevelHash(first);
  const uint64_t b = examinedLevelHash(second);
  EXPECT_EQ(hex(a), hex(b)) << "two runs of the same level differ";
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("passed: breaking the traffic light rule was fined"), std::string::npos)
      << first;
  EXPECT_EQ(hex(a), hex(kExaminedLevelGolden))
      << goldenMessage("T1_L1 driven by the examiner, breaking red-light,", "kExaminedLevelGolden",
                       a)
      << "\nIts report:\n"
      << first;
}

}  // namespace
}  // namespace rt
