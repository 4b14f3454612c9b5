// A fixed replay of the physics demo hashes the final state of every object; two runs must agree
// to the bit, or recorded examiner runs and bug reports would not replay.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/systems.h"
#include "platform/vehicle/vehicle.h"

namespace rt {
namespace {

uint64_t replayHash() {
  Engine engine;
  EngineSystems systems(engine);
  Input::reset();
  EXPECT_TRUE(engine.loadSceneNow("PhysicsDemo"));
  engine.findFirst<CarController>()->startEngine();
  Input::setHeld("throttle", true);
  for (int f = 0; f < 900; ++f) {
    if (f == 300) Input::setAxis("steer", 0.3f);
    if (f == 420) Input::setAxis("steer", 0);
    engine.runFrame(1.0 / 60.0);
  }
  Input::reset();
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (auto& o : engine.objects()) {
    Vec3 p = o->transform().position();
    Quat q = o->transform().rotation();
    mix(&p, sizeof p);
    mix(&q, sizeof q);
  }
  return h;
}

TEST(Replay, TheSameInputsGiveTheSameFinalStateHash) {
  uint64_t a = replayHash();
  uint64_t b = replayHash();
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace rt
