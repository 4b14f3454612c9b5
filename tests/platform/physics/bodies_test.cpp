/*
 * Checks how bodies move by building a small PhysicsWorld in a test, stepping it by kDt and
 * comparing positions, velocities and spins with values worked out by hand. The helpers set up a
 * ground plane, a box on a body and a description free of outside influences, so a result can be
 * traced to the one setting under test. Later tests leave motion aside: two identical runs must
 * agree bit for bit, handles to destroyed bodies must not reach their successors, and unusable
 * input must be logged and replaced. Log checks need the LogCapture to exist before the call that
 * logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "step.h"

namespace rt::phys {
namespace {

void run(PhysicsWorld& w, int steps) {
  for (int i = 0; i < steps; ++i) w.step(kDt);
}

// The empty body handle attaches the plane to no body, so nothing moves it. Its surface is y = 0,
// so a unit cube at rest has its centre at y = 0.5.
ColliderId addGround(PhysicsWorld& w, float friction = 0.5f) {
  ColliderDesc plane;
  plane.shape = ShapeKind::Plane;
  plane.friction = friction;
  return w.addCollider({}, plane);
}

// The body must exist before its collider, which is attached by handle. Mass comes from the
// description and not from the box size; the default half extents give a unit cube.
BodyId addBox(PhysicsWorld& w, BodyDesc desc, Vec3 half = {0.5f, 0.5f, 0.5f}) {
  BodyId b = w.createBody(desc);
  ColliderDesc box;
  box.halfExtents = half;
  w.addCollider(b, box);
  return b;
}

// Turns off gravity, angular drag and sleeping, so that a velocity changes by what the test
// applies and a slow body is not stopped early. Linear drag keeps its default.
BodyDesc floating(float mass = 1.0f) {
  BodyDesc d;
  d.mass = mass;
  d.useGravity = false;
  d.angularDrag = 0;
  d.canSleep = false;
  return d;
}

// Fifty steps of 0.02 s make one second, hence the speed of 9.81. The drop is 9.81 * 0.0004 *
// 1275, about 5.003 m; the textbook 4.905 m would fail, so the test pins the order of integration
// too.
TEST(WorldBodies, GravityPullsDownAtNinePointEightOne) {
  PhysicsWorld w;
  BodyId falling = w.createBody(BodyDesc{});
  BodyDesc still;
  still.useGravity = false;
  still.position = {5, 0, 0};
  BodyId weightless = w.createBody(still);
  run(w, 50);
  EXPECT_NEAR(w.velocity(falling).y, -9.81f, 1e-3f);
  // Velocity first, then position, each step: y = -g dt^2 n (n + 1) / 2.
  EXPECT_NEAR(w.position(falling).y, -9.81f * kDt * kDt * 50 * 51 / 2, 1e-3f);
  // Exact comparison: with no gravity and no push, even a rounding error in position would be
  // wrong.
  EXPECT_EQ(w.position(weightless), (Vec3{5, 0, 0}));
  EXPECT_EQ(w.velocity(weightless), Vec3{});
}

// Runs the same pushes on 1 kg and 1200 kg. Where the push is scaled by mass, dividing by the mass
// again must give the same speed for both; the unscaled modes must ignore the mass.
TEST(WorldBodies, ForceModesChangeVelocityAsNamed) {
  struct Case {
    const char* name;
    ForceMode mode;
    bool scaleByMass;  // the push given is this much times the mass
    float push;
    float expectNow;        // velocity right after the call
    float expectAfterStep;  // and after one step
  };
  const Case cases[] = {
      // An acceleration of 1,000 for one step of 0.02 s adds 20 m/s whatever the mass.
      {"acceleration", ForceMode::Acceleration, false, 1000, 0, 20},
      {"force of 1000 per kg", ForceMode::Force, true, 1000, 0, 20},
      {"impulse of 10 per kg", ForceMode::Impulse, true, 10, 10, 10},
      {"velocity change", ForceMode::VelocityChange, false, 10, 10, 10},
  };
  for (float mass : {1.0f, 1200.0f}) {
    for (const Case& c : cases) {
      PhysicsWorld w;
      BodyId b = addBox(w, floating(mass));
      w.addForce(b, {0, 0, c.push * (c.scaleByMass ? mass : 1.0f)}, c.mode);
      // Acceleration and force wait for the next step, so the speed is still 0 here. Impulse and
      // velocity change show at once.
      EXPECT_NEAR(w.velocity(b).z, c.expectNow, 1e-3f) << c.name << " mass " << mass;
      w.step(kDt);
      EXPECT_NEAR(w.velocity(b).z, c.expectAfterStep, 1e-3f) << c.name << " mass " << mass;
      // Continuous forces last one step only.
      w.step(kDt);
      // If the push were not cleared after its step, the two continuous cases would read 40 here
      // instead of 20.
      EXPECT_NEAR(w.velocity(b).z, c.expectAfterStep, 1e-3f) << c.name << " mass " << mass;
    }
  }
  // A plain force divides by the mass.
  PhysicsWorld w;
  BodyId heavy = addBox(w, floating(1200));
  // No mode is passed, so this also checks that the default is a plain force: 1000 / 1200 * 0.02
  // is about 0.0167 m/s.
  w.addForce(heavy, {1000, 0, 0});
  w.step(kDt);
  EXPECT_NEAR(w.velocity(heavy).x, 1000.0f / 1200.0f * kDt, 1e-6f);
}

TEST(WorldBodies, TorqueSpinsOnlyUnlockedAxes) {
  PhysicsWorld w;
  BodyId free = addBox(w, floating());
  BodyDesc lockedDesc = floating();
  // The mask lists the axes that may not turn, which leaves y free.
  lockedDesc.lockRotation = kAxisX | kAxisZ;
  lockedDesc.position = {5, 0, 0};
  BodyId locked = addBox(w, lockedDesc);
  // VelocityChange skips the inertia, so the torque's components are the expected spin in rad/s.
  for (BodyId b : {free, locked}) w.addTorque(b, {2, 3, 4}, ForceMode::VelocityChange);
  w.step(kDt);
  const Vec3 spin = w.angularVelocity(free);
  EXPECT_NEAR(spin.x, 2, 1e-3f);
  EXPECT_NEAR(spin.y, 3, 1e-3f);
  EXPECT_NEAR(spin.z, 4, 1e-3f);
  EXPECT_EQ(w.angularVelocity(locked).x, 0);
  EXPECT_NEAR(w.angularVelocity(locked).y, 3, 1e-3f);
  EXPECT_EQ(w.angularVelocity(locked).z, 0);

  // A unit cube of 1 kg has inertia 1/6 about each axis: a torque of 1 N·m for one step.
  PhysicsWorld w2;
  BodyId cube = addBox(w2, floating());
  // Inertia 1/6 turns 1 N·m into 6 rad/s², so one step of 0.02 s gives 0.12 rad/s.
  w2.addTorque(cube, {0, 1, 0});
  w2.step(kDt);
  EXPECT_NEAR(w2.angularVelocity(cube).y, 6 * kDt, 1e-4f);
}

TEST(WorldBodies, PositionLockHoldsAnAxis) {
  PhysicsWorld w;
  BodyDesc d = floating();
  d.lockPosition = kAxisX;
  BodyId b = addBox(w, d);
  w.addForce(b, {5, 5, 0}, ForceMode::VelocityChange);
  // Both ways of giving speed try to move the locked x axis. Setting the velocity replaces the 5
  // m/s from the push, so y covers 5 * 0.2 s = 1 m and not 2 m.
  w.setVelocity(b, {3, 5, 0});
  run(w, 10);
  EXPECT_EQ(w.position(b).x, 0);
  EXPECT_NEAR(w.position(b).y, 1.0f, 1e-4f);
}

// The game's three drag values on a car-sized body at 20 m/s, in the air.
TEST(WorldBodies, DragValuesActAsTheGameUsesThem) {
  struct Case {
    const char* name;
    float drag;
    int steps;
    float minSpeed, maxSpeed;
  };
  // Each step multiplies the speed by 1 - drag * 0.02. Drag 0.05 leaves 20 * 0.999^50, about
  // 19.02; drag 10 leaves 20 * 0.8^15, about 0.70; drag 30 leaves 20 * 0.4^5, about 0.20. Drag 100
  // would give a factor of -1, which is clamped to 0.
  const Case cases[] = {
      {"0.05 lets it drive: > 95% after 1 s", 0.05f, 50, 19.0f, 19.99f},
      {"10 holds it: almost stopped after 0.3 s", 10, 15, 0, 1.0f},
      {"30 brakes hard: stopped within 5 steps", 30, 5, 0, 0.25f},
      {"more than 1/dt stops it dead, never reverses", 100, 1, 0, 0},
  };
  for (const Case& c : cases) {
    PhysicsWorld w;
    BodyDesc d = floating(1200);
    d.drag = c.drag;
    d.velocity = {0, 0, 20};
    BodyId car = addBox(w, d, {0.9f, 0.7f, 2.2f});
    w.step(kDt);
    // One step applies exactly v * max(0, 1 - drag dt).
    EXPECT_FLOAT_EQ(w.velocity(car).z, 20 * std::max(0.0f, 1 - c.drag * kDt)) << c.name;
    // One step has already run, so the last case adds none.
    run(w, c.steps - 1);
    const float speed = w.velocity(car).z;
    // The lower bound of 0 also catches a body that drag has pushed backwards.
    EXPECT_GE(speed, c.minSpeed) << c.name;
    EXPECT_LE(speed, c.maxSpeed) << c.name;
  }
}

TEST(WorldBodies, AngularDragSlowsSpin) {
  PhysicsWorld w;
  BodyDesc d = floating();
  d.angularDrag = 5;
  d.angularVelocity = {0, 10, 0};
  BodyId b = addBox(w, d);
  w.step(kDt);
  // One step keeps 1 - 5 * 0.02 = 0.9 of the spin, so 10 becomes 9 rad/s.
  EXPECT_NEAR(w.angularVelocity(b).y, 10 * (1 - 5 * kDt), 1e-4f);
}

// The two frictions multiply. 0.5 * 1 slows the box by about 4.9 m/s², so 5 m/s is gone in about
// 1.02 s, well within the 2 s run; 0 * 1 leaves the speed alone although the ground is rough.
TEST(WorldBodies, FrictionDecidesWhetherASlidingBoxStops) {
  // At 0.5 (times the ground's 1) the box stops from 5 m/s in about 1 s without tipping over.
  for (float friction : {0.0f, 0.5f}) {
    PhysicsWorld w;
    addGround(w, 1.0f);
    BodyDesc d;
    d.friction = friction;
    d.position = {0, 0.5f, 0};
    d.velocity = {5, 0, 0};
    d.angularDrag = 0;
    BodyId b = addBox(w, d);
    run(w, 100);
    if (friction == 0) {
      EXPECT_NEAR(w.velocity(b).x, 5, 0.01f);
    } else {
      EXPECT_NEAR(w.velocity(b).x, 0, 0.05f);
    }
  }
}

TEST(WorldBodies, KinematicBodyIgnoresGravityAndPushesDynamicOnes) {
  PhysicsWorld w;
  BodyDesc k;
  k.kinematic = true;
  BodyId pusher = addBox(w, k);
  BodyDesc d = floating();
  d.friction = 0;
  // Two half extents of 0.5 leave a gap of 0.05 m, so the boxes do not touch until the pusher
  // moves.
  d.position = {1.05f, 0, 0};
  BodyId pushed = addBox(w, d);
  run(w, 5);
  EXPECT_EQ(w.position(pusher), Vec3{});
  for (int i = 1; i <= 20; ++i) {
    // The target is set before the step that carries it out. Each move is 0.05 m in 0.02 s, and
    // twenty of them end at x = 1.
    w.setPosition(pusher, {0.05f * static_cast<float>(i), 0, 0});
    w.step(kDt);
  }
  EXPECT_NEAR(w.position(pusher).x, 1.0f, 1e-5f);
  // The pusher moved at 2.5 m/s; what it ran into is on its way too, and never inside it.
  EXPECT_GT(w.velocity(pushed).x, 1.0f);
  // Faces that just touch would put the centre at 2.0; the bound allows 0.05 m of overlap.
  EXPECT_GE(w.position(pushed).x, 1.95f);
}

TEST(WorldBodies, MassZeroIsStaticUntilGivenMass) {
  PhysicsWorld w;
  BodyDesc d;
  d.mass = 0;
  BodyId b = addBox(w, d);
  // A massless body must drop this push and not save it: released later at 100 m/s upwards, it
  // would fail the check for falling below.
  w.addForce(b, {0, 100, 0}, ForceMode::VelocityChange);
  run(w, 10);
  EXPECT_EQ(w.position(b), Vec3{});
  w.setMass(b, 2);
  run(w, 10);
  // Ten steps of gravity fall about 0.22 m, so -0.1 leaves room.
  EXPECT_LT(w.position(b).y, -0.1f);
  EXPECT_EQ(w.mass(b), 2);
}

TEST(WorldBodies, RestingBodySleepsOnlyWhenAllowed) {
  PhysicsWorld w;
  addGround(w);
  BodyDesc d;
  d.position = {0, 0.5f, 0};
  BodyId sleepy = addBox(w, d);
  // The description is reused, so the two boxes differ in canSleep and place alone.
  d.canSleep = false;
  d.position = {3, 0.5f, 0};
  BodyId awake = addBox(w, d);
  run(w, 150);
  EXPECT_TRUE(w.sleeping(sleepy));
  EXPECT_FALSE(w.sleeping(awake));
  // Checked before any step: the push itself has to wake the body, or the new speed would have no
  // effect.
  w.addForce(sleepy, {0, 0, 2}, ForceMode::VelocityChange);
  EXPECT_FALSE(w.sleeping(sleepy));
  run(w, 5);
  // Five steps at 2 m/s would cover 0.2 m; the lower bound leaves room for friction.
  EXPECT_GT(w.position(sleepy).z, 0.1f);
}

TEST(WorldBodies, DisabledBodyIsOutOfTheSimulation) {
  PhysicsWorld w;
  BodyId b = w.createBody(BodyDesc{});
  w.setBodyEnabled(b, false);
  run(w, 10);
  EXPECT_EQ(w.position(b), Vec3{});
  w.setBodyEnabled(b, true);
  run(w, 10);
  EXPECT_LT(w.position(b).y, -0.1f);
}

// Same inputs, same bits: a pile of turned boxes falling on each other and the ground.
TEST(WorldBodies, SameInputsGiveBitIdenticalResults) {
  // Builds its own world on each call, so nothing carries over from the first run to the second.
  auto simulate = [](std::vector<float>& out, std::vector<ContactEvent>& events) {
    PhysicsWorld w;
    addGround(w);
    std::vector<BodyId> boxes;
    for (int i = 0; i < 12; ++i) {
      BodyDesc d;
      d.mass = 1 + static_cast<float>(i);
      // Staggering by i % 3, with a different mass and turn for each box, makes the pile topple
      // and collide unevenly, which exercises the solver more than a neat stack.
      d.position = {0.3f * static_cast<float>(i % 3), 1 + 1.2f * static_cast<float>(i), 0};
      d.rotation = Quat::euler({10.0f * static_cast<float>(i), 7.0f * static_cast<float>(i), 0});
      d.drag = 0.05f;
      boxes.push_back(addBox(w, d));
    }
    ColliderDesc volume;
    volume.trigger = true;
    volume.halfExtents = {2, 1, 2};
    volume.position = {0, 1, 0};
    w.addCollider({}, volume);
    for (int s = 0; s < 200; ++s) {
      w.addForce(boxes[static_cast<size_t>(s % 12)], {1, 0, 0.5f});
      w.step(kDt);
      // Copied after each step, because the world's list covers the latest step and not the whole
      // run.
      events.insert(events.end(), w.events().begin(), w.events().end());
    }
    for (BodyId b : boxes) {
      Vec3 p = w.position(b);
      Quat q = w.rotation(b);
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  };
  std::vector<float> first, second;
  std::vector<ContactEvent> firstEvents, secondEvents;
  simulate(first, firstEvents);
  simulate(second, secondEvents);
  // Sizes are asserted first, since the comparison below reads both buffers over the first one's
  // length.
  ASSERT_EQ(first.size(), second.size());
  // Compares raw bytes with no tolerance, so even 0 against -0 would count as a difference.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  ASSERT_EQ(firstEvents.size(), secondEvents.size());
  EXPECT_GT(firstEvents.size(), 20u);  // the pile did touch and fill the volume
  for (size_t i = 0; i < firstEvents.size(); ++i) {
    EXPECT_EQ(firstEvents[i].kind, secondEvents[i].kind) << i;
    EXPECT_EQ(firstEvents[i].self, secondEvents[i].self) << i;
    EXPECT_EQ(firstEvents[i].other, secondEvents[i].other) << i;
  }
}

TEST(Handles, StaleHandleIsCaughtAndHarmless) {
  PhysicsWorld w;
  BodyId old = w.createBody(floating());
  ColliderDesc box;
  ColliderId oldCollider = w.addCollider(old, box);
  // Destroying the body takes its collider along, so both handles go stale.
  w.destroyBody(old);
  EXPECT_FALSE(w.alive(old));
  EXPECT_FALSE(w.alive(oldCollider));

  // The slot comes back under a new generation; the old handle must not reach the new body.
  BodyDesc d = floating();
  d.position = {1, 2, 3};
  BodyId fresh = w.createBody(d);
  EXPECT_EQ(fresh.index, old.index);
  EXPECT_NE(fresh, old);
  EXPECT_TRUE(w.alive(fresh));
  // In debug builds the call must die with a message holding "stale". In builds with NDEBUG the
  // statement simply runs, and the position check below then shows that it left the new body
  // alone.
  EXPECT_DEBUG_DEATH(w.setPosition(old, {9, 9, 9}), "stale");
  EXPECT_DEBUG_DEATH(w.setColliderEnabled(oldCollider, false), "stale");
  EXPECT_DEBUG_DEATH(w.destroyBody(old), "stale");
  EXPECT_EQ(w.position(fresh), (Vec3{1, 2, 3}));
  EXPECT_FALSE(w.alive(BodyId{}));
}

TEST(BadData, UnusableValuesAreLoggedAndReplaced) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LogCapture log;
  PhysicsWorld w;
  BodyDesc d;
  d.mass = -5;
  d.position = {nan, 0, 0};
  // An all-zero quaternion describes no rotation and cannot be normalised.
  d.rotation = {0, 0, 0, 0};
  BodyId b = w.createBody(d);
  EXPECT_EQ(w.mass(b), 1);
  EXPECT_EQ(w.position(b), Vec3{});
  EXPECT_EQ(w.rotation(b), Quat{});
  EXPECT_TRUE(log.contains("mass -5", LogLevel::Error));
  EXPECT_TRUE(log.contains("position", LogLevel::Error));
  EXPECT_TRUE(log.contains("rotation", LogLevel::Error));

  // Cleared so that the count below covers just the three setter calls.
  log.clear();
  w.setPosition(b, {0, nan, 0});
  w.addForce(b, {nan, 0, 0});
  w.setVelocity(b, {0, 0, std::numeric_limits<float>::infinity()});
  EXPECT_EQ(log.count("not finite", LogLevel::Error), 3u);
  ColliderDesc box;
  box.halfExtents = {-1, nan, 2};
  w.addCollider(b, box);
  EXPECT_TRUE(log.contains("half extents", LogLevel::Error));
  run(w, 10);
  // One NaN let in would spread through the integration, so finite values after ten steps show
  // that the bad input was kept out.
  const Vec3 p = w.position(b);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_LT(p.y, 0);  // falls as a normal body
}

// A ground mesh with broken triangles keeps its good ones: a box still lands on it.
TEST(BadData, MeshKeepsItsUsableTriangles) {
  LogCapture log;
  PhysicsWorld w;
  ColliderDesc mesh;
  mesh.shape = ShapeKind::Mesh;
  mesh.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // Ten indices make three whole triangles and a remainder of one. The third triangle asks for
  // vertex 9 of 4 and is dropped; the first two cover the whole square.
  mesh.indices = {0, 2, 1, 0, 3, 2, 0, 9, 1, 2};  // one index out of range, one left over
  w.addCollider({}, mesh);
  EXPECT_TRUE(log.contains("dropped 1 of 3 triangles", LogLevel::Error));
  EXPECT_TRUE(log.contains("whole number of triangles", LogLevel::Error));

  BodyDesc d;
  d.position = {0, 2, 0};
  BodyId b = addBox(w, d);
  run(w, 100);
  EXPECT_NEAR(w.position(b).y, 0.5f, 0.05f);

  ColliderDesc empty;
  empty.shape = ShapeKind::Mesh;
  empty.vertices = {{0, 0, 0}};
  // A mesh with nothing usable still yields a live handle, so the caller can go on using it.
  EXPECT_TRUE(w.alive(w.addCollider({}, empty)));
  EXPECT_TRUE(log.contains("no usable triangles", LogLevel::Error));
}

}  // namespace
}  // namespace rt::phys
