#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/physics_world.h"
#include "step.h"

namespace rt::phys {
namespace {

// A 1,200 kg hatchback: front wheels steer, rear wheels drive and take the handbrake.
class WorldVehicles : public ::testing::Test {
 protected:
  void build(float slopeDegrees = 0) {
    ColliderDesc ground;
    ground.shape = ShapeKind::Plane;
    // Turned about -X the ground rises towards +Z: the car faces uphill.
    ground.rotation = Quat::euler({-slopeDegrees, 0, 0});
    world.addCollider({}, ground);
    BodyDesc d;
    d.mass = 1200;
    d.position = {0, 1.2f, 0};
    d.rotation = ground.rotation;
    d.drag = 0.05f;
    d.canSleep = false;
    car = world.createBody(d);
    ColliderDesc shell;
    shell.halfExtents = {0.9f, 0.5f, 2.2f};
    world.addCollider(car, shell);
    VehicleDesc v;
    for (float x : {-0.8f, 0.8f}) {
      for (float z : {1.4f, -1.4f}) {
        WheelDesc w;
        w.position = {x, -0.3f, z};
        w.steered = z > 0;
        w.driven = z < 0;
        w.handbrake = z < 0;
        v.wheels.push_back(w);
      }
    }
    vehicle = world.addVehicle(car, v);
    run(100);  // settle on the springs
  }
  void run(int steps) {
    for (int i = 0; i < steps; ++i) world.step(kDt);
  }
  void drive(float throttle, float brake, float steer, bool handbrake, int steps) {
    world.setVehicleInput(vehicle, {throttle, brake, steer, handbrake});
    run(steps);
  }
  float yawDegrees() const {
    const Vec3 forward = world.rotation(car) * Vec3::forward();
    return std::atan2(forward.x, forward.z) * kRadToDeg;
  }

  PhysicsWorld world;
  BodyId car;
  VehicleId vehicle;
};

TEST_F(WorldVehicles, SettlesOnItsWheels) {
  build();
  ASSERT_EQ(world.wheelCount(vehicle), 4u);
  // At rest each spring takes a quarter of the weight: it sinks g / (4 * 30) from 0.3 m.
  for (size_t i = 0; i < 4; ++i) {
    const WheelState w = world.wheel(vehicle, i);
    EXPECT_TRUE(w.grounded) << i;
    EXPECT_NEAR(w.suspensionLength, 0.3f - 9.81f / 120.0f, 0.01f) << i;
    EXPECT_NEAR(w.position.y, 0.35f, 0.01f) << i;  // wheel centre one radius above the road
    EXPECT_LT(angleBetween(w.rotation, world.rotation(car)), 0.5f) << i;
  }
  EXPECT_LT(world.velocity(car).length(), 0.01f);  // read between steps, too
  EXPECT_NEAR(world.speedKmh(vehicle), 0, 0.05f);
}

TEST_F(WorldVehicles, FullThrottleDrivesForwardAlongPlusZ) {
  build();
  drive(1, 0, 0, false, 150);
  const Vec3 p = world.position(car);
  const float kmh = world.speedKmh(vehicle);
  EXPECT_GT(kmh, 40);  // 6 kN on 1.2 t: about 5 m/s² less drag
  EXPECT_LT(kmh, 60);
  EXPECT_NEAR(kmh, world.velocity(car).z * 3.6f, 0.1f);
  EXPECT_GT(p.z, 15);
  EXPECT_NEAR(p.x, 0, 0.1f);
  EXPECT_NEAR(yawDegrees(), 0, 1);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(world.wheel(vehicle, i).grounded) << i;
}

TEST_F(WorldVehicles, ReverseDrivesBackwardsWithNegativeSpeed) {
  build();
  drive(-1, 0, 0, false, 100);
  EXPECT_LT(world.speedKmh(vehicle), -20);
  EXPECT_LT(world.position(car).z, -5);
}

class Steering : public WorldVehicles, public ::testing::WithParamInterface<float> {};

// Positive steer turns right: towards +X when driving along +Z.
TEST_P(Steering, TurnsTheWayTheWheelIsTurned) {
  const float steer = GetParam();
  build();
  drive(0.5f, 0, steer, false, 150);
  const Vec3 p = world.position(car);
  EXPECT_GT(p.x * steer, 2);
  EXPECT_GT(yawDegrees() * steer, 30);
  EXPECT_GT(p.z, 2);
}

INSTANTIATE_TEST_SUITE_P(RightAndLeft, Steering, ::testing::Values(1.0f, -1.0f));

TEST_F(WorldVehicles, BrakeStopsTheCar) {
  build();
  drive(1, 0, 0, false, 150);
  const float start = world.position(car).z;
  ASSERT_GT(world.speedKmh(vehicle), 40);
  drive(0, 1, 0, false, 100);
  EXPECT_NEAR(world.speedKmh(vehicle), 0, 0.5f);
  // 12 kN of brakes on 1.2 t stop it from about 50 km/h within about 10 m; the tyres'
  // grip caps the rate.
  EXPECT_LT(world.position(car).z - start, 15);
  EXPECT_NEAR(world.position(car).x, 0, 0.1f);
  // Braking overrides the throttle.
  drive(1, 1, 0, false, 50);
  EXPECT_NEAR(world.speedKmh(vehicle), 0, 0.5f);
}

// Bullet's own vehicle shares each brake between all grounded wheels, so a handbrake on two
// wheels lets a parked car creep downhill; the tyre model here must hold it still.
TEST_F(WorldVehicles, HoldsOrClimbsAGentleSlope) {
  build(5);
  drive(0, 1, 0, false, 100);  // it rolled back a little while settling
  drive(0, 0, 0, true, 50);
  const Vec3 parked = world.position(car);
  drive(0, 0, 0, true, 500);  // ten seconds on the handbrake alone
  EXPECT_LT(distance(world.position(car), parked), 0.005f) << "handbrake";
  drive(0, 0, 0, false, 50);
  EXPECT_LT(world.speedKmh(vehicle), -1) << "rolls back when released";
  drive(1, 0, 0, false, 200);
  EXPECT_GT(world.speedKmh(vehicle), 30);
  EXPECT_GT(world.position(car).y, parked.y + 1);
}

// The wheels stand on whatever is under them now: a slab put under the car, two slabs in the
// same place, and the ground again once the slabs are moved away.
TEST_F(WorldVehicles, StandsOnWhatIsUnderItNow) {
  build();
  ColliderDesc slab;
  slab.halfExtents = {3, 0.1f, 4};
  slab.position = {0, 0.1f, 0};
  ColliderId under = world.addCollider({}, slab);
  run(100);
  const auto wheelHeight = [&] {
    float y = 0;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(world.wheel(vehicle, i).grounded) << i;
      y += world.wheel(vehicle, i).position.y / 4;
    }
    return y;
  };
  EXPECT_NEAR(wheelHeight(), 0.55f, 0.01f) << "on the slab";
  ColliderId twin = world.addCollider({}, slab);
  run(50);
  EXPECT_NEAR(wheelHeight(), 0.55f, 0.01f) << "on two slabs in one place";
  world.setColliderPose(under, {0, 0.1f, 50}, Quat{});
  world.setColliderPose(twin, {0, 0.1f, -50}, Quat{});
  run(100);
  EXPECT_NEAR(wheelHeight(), 0.35f, 0.01f) << "back on the ground";
}

TEST_F(WorldVehicles, InputsAreClampedAndTheChassisMustBeDynamic) {
  build();
  world.setVehicleInput(vehicle, {5, -1, -7, false});
  const VehicleInput in = world.vehicleInput(vehicle);
  EXPECT_EQ(in.throttle, 1);
  EXPECT_EQ(in.brake, 0);
  EXPECT_EQ(in.steer, -1);

  // Made static, the chassis stays put and nothing blows up; dynamic again, it drives.
  world.setMass(car, 0);
  const Vec3 held = world.position(car);
  run(50);
  EXPECT_EQ(world.position(car), held);
  world.setMass(car, 1200);
  world.setVehicleInput(vehicle, {1, 0, 0, false});
  run(50);
  EXPECT_GT(world.speedKmh(vehicle), 5);

  world.destroyBody(car);
  EXPECT_FALSE(world.alive(vehicle));
}

}  // namespace
}  // namespace rt::phys
