#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/physics/physics_world.h"
#include "step.h"

namespace rt::phys {
namespace {

size_t countOf(const std::vector<ContactEvent>& events, EventKind kind) {
  return static_cast<size_t>(std::count_if(
      events.begin(), events.end(), [kind](const ContactEvent& e) { return e.kind == kind; }));
}

std::vector<ContactEvent> onlyTriggers(const std::vector<ContactEvent>& events) {
  std::vector<ContactEvent> out;
  for (const ContactEvent& e : events) {
    if (e.kind <= EventKind::TriggerExit) out.push_back(e);
  }
  return out;
}

// A volume of half-size 2 at the origin and a weightless 1 m cube "car" that the test drives
// with velocities; without gravity or drag its positions are exact sums of v * dt.
class Triggers : public ::testing::Test {
 protected:
  ColliderId addVolume(Vec3 position = {}, Vec3 half = {2, 2, 2}, uint32_t mask = kAllLayers,
                       uint64_t user = 7) {
    ColliderDesc v;
    v.trigger = true;
    v.halfExtents = half;
    v.position = position;
    v.mask = mask;
    v.user = user;
    return world.addCollider({}, v);
  }
  BodyId addCar(Vec3 position, Vec3 velocity = {}, uint64_t user = 42) {
    BodyDesc d;
    d.useGravity = false;
    d.canSleep = false;
    d.angularDrag = 0;
    d.position = position;
    d.velocity = velocity;
    d.user = user;
    return world.createBody(d);
  }
  ColliderId addBox(BodyId body, Vec3 offset = {}, uint32_t layers = 1, uint64_t user = 100) {
    ColliderDesc c;
    c.position = offset;
    c.layers = layers;
    c.user = user;
    return world.addCollider(body, c);
  }
  // Steps and returns all events of those steps.
  std::vector<ContactEvent> run(int steps) {
    std::vector<ContactEvent> all;
    for (int i = 0; i < steps; ++i) {
      world.step(kDt);
      all.insert(all.end(), world.events().begin(), world.events().end());
    }
    return all;
  }

  PhysicsWorld world;
};

// Every step's events are checked against the geometry: the car (half 0.5) overlaps the
// volume (half 2) exactly while |x| < 2.5.
TEST_F(Triggers, EnterStayExitFollowTheOverlapStepByStep) {
  ColliderId volume = addVolume();
  BodyId car = addCar({-4, 0, 0}, {5, 0, 0});
  ColliderId box = addBox(car);
  bool wasInside = false;
  int stays = 0;
  for (int s = 0; s < 120; ++s) {
    world.step(kDt);
    const float x = world.position(car).x;
    const bool inside = std::abs(x) < 2.5f;
    const auto& ev = world.events();
    const size_t expected = (inside ? 1u : 0u) + (inside != wasInside ? 1u : 0u);
    ASSERT_EQ(ev.size(), expected) << "step " << s << " x " << x;
    if (inside && !wasInside) {
      EXPECT_EQ(ev[0].kind, EventKind::TriggerEnter);
      EXPECT_EQ(ev[1].kind, EventKind::TriggerStay);
    }
    if (!inside && wasInside) {
      EXPECT_EQ(ev[0].kind, EventKind::TriggerExit);
    }
    for (const ContactEvent& e : ev) {
      EXPECT_EQ(e.self, volume);
      EXPECT_EQ(e.other, box);
      EXPECT_EQ(e.selfUser, 7u);
      EXPECT_EQ(e.otherUser, 100u);
      EXPECT_EQ(e.otherBody, car);
      EXPECT_EQ(e.otherBodyUser, 42u);
      EXPECT_TRUE(e.selfBody.empty());
    }
    stays += inside ? 1 : 0;
    wasInside = inside;
  }
  // 5 m of overlap at 0.1 m a step.
  EXPECT_NEAR(stays, 50, 1);
  EXPECT_FALSE(wasInside);
}

TEST_F(Triggers, ACarSittingInAVolumeForOneSecondGivesFiftyStays) {
  addVolume();
  addBox(addCar({0.5f, 0, 0}));
  const auto events = run(50);
  EXPECT_EQ(countOf(events, EventKind::TriggerEnter), 1u);
  EXPECT_EQ(countOf(events, EventKind::TriggerStay), 50u);
  EXPECT_EQ(countOf(events, EventKind::TriggerExit), 0u);
}

// Moving colliders remember the volumes near them; volumes placed or moved later must still count.
TEST_F(Triggers, VolumesAddedOrMovedLaterAreSeen) {
  BodyId car = addCar({0, 0, 0}, {0.5f, 0, 0});
  addBox(car);
  run(5);
  ColliderId late = addVolume({0.2f, 0, 0});
  EXPECT_EQ(countOf(run(1), EventKind::TriggerEnter), 1u);
  world.setColliderPose(late, {50, 0, 0}, {});
  EXPECT_EQ(countOf(run(1), EventKind::TriggerExit), 1u);
  world.setColliderPose(late, {0.5f, 0, 0}, {});
  EXPECT_EQ(countOf(run(1), EventKind::TriggerEnter), 1u);
  world.removeCollider(late);
  ColliderId again = addVolume({0.3f, 0, 0});  // may reuse the slot just freed
  const auto events = run(1);
  ASSERT_EQ(countOf(events, EventKind::TriggerEnter), 1u);
  EXPECT_EQ(events[0].self, again);
}

TEST_F(Triggers, TouchingIsNotOverlapping) {
  addVolume();
  addBox(addCar({-2.5f, 0, 0}));  // faces meet at x = -2
  addBox(addCar({0, 2.5f, 0}));
  addBox(addCar({2.5f, 2.5f, 2.5f}));  // corners meet
  EXPECT_TRUE(run(5).empty());
}

TEST_F(Triggers, TurnedVolumeUsesItsTrueShapeNotItsBounds) {
  ColliderDesc v;
  v.trigger = true;
  v.halfExtents = {2, 2, 2};
  v.rotation = Quat::euler({0, 45, 0});
  world.addCollider({}, v);
  // Inside the turned volume's bounding box (which reaches 2.83 along x and z), outside the volume.
  addBox(addCar({2.2f, 0, 2.2f}));
  EXPECT_TRUE(run(3).empty());
  // Along x the turned volume reaches 2 sqrt(2) = 2.83, so a cube at 3.2 is in.
  addBox(addCar({3.2f, 0, 0}));
  EXPECT_EQ(countOf(run(1), EventKind::TriggerEnter), 1u);
}

TEST_F(Triggers, EachColliderOfABodyIsItsOwnPair) {
  addVolume();
  BodyId car = addCar({0, 0, 0});
  ColliderId front = addBox(car, {0, 0, 0.6f});
  ColliderId back = addBox(car, {0, 0, -0.6f});
  const auto events = run(10);
  EXPECT_EQ(countOf(events, EventKind::TriggerStay), 20u);
  EXPECT_EQ(countOf(events, EventKind::TriggerEnter), 2u);
  world.step(kDt);
  ASSERT_EQ(world.events().size(), 2u);
  EXPECT_EQ(world.events()[0].other, front.index < back.index ? front : back);
  EXPECT_EQ(world.events()[1].other, front.index < back.index ? back : front);
}

TEST_F(Triggers, MaskDecidesWhatAVolumeSees) {
  ColliderId volume = addVolume({}, {2, 2, 2}, /*mask=*/2);
  addBox(addCar({0, 0, -1}), {}, /*layers=*/1);
  BodyId car = addCar({0, 0, 1});
  ColliderId seen = addBox(car, {}, /*layers=*/2 | 8);
  auto events = run(3);
  ASSERT_EQ(countOf(events, EventKind::TriggerStay), 3u);
  for (const ContactEvent& e : events) EXPECT_EQ(e.other, seen);
  // Once the mask no longer matches, the pair ends as if the car had left.
  world.setColliderFilter(volume, 1, 4);
  events = run(2);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::TriggerExit);
}

// Hiding a volume, or hiding, removing or destroying what is inside it, ends the pair without
// an exit; shown again while still inside, the pair starts over.
TEST_F(Triggers, DisablingOrRemovingEndsPairsSilently) {
  {
    ColliderId volume = addVolume();
    addBox(addCar({0, 0, 0}));
    run(3);
    world.setColliderEnabled(volume, false);
    EXPECT_TRUE(run(5).empty());
    world.setColliderEnabled(volume, true);
    const auto events = run(2);
    EXPECT_EQ(countOf(events, EventKind::TriggerEnter), 1u);
    EXPECT_EQ(countOf(events, EventKind::TriggerStay), 2u);
    world.removeCollider(volume);
    EXPECT_TRUE(run(2).empty());
  }
  struct Case {
    const char* name;
    void (*act)(PhysicsWorld&, BodyId, ColliderId);
    bool newPairs;  // what is left starts pairs of its own
  };
  const Case cases[] = {
      {"collider disabled",
       [](PhysicsWorld& w, BodyId, ColliderId c) { w.setColliderEnabled(c, false); }, false},
      {"collider removed", [](PhysicsWorld& w, BodyId, ColliderId c) { w.removeCollider(c); },
       false},
      {"body disabled", [](PhysicsWorld& w, BodyId b, ColliderId) { w.setBodyEnabled(b, false); },
       false},
      {"body destroyed", [](PhysicsWorld& w, BodyId b, ColliderId) { w.destroyBody(b); }, false},
      // Two triggers now: the volume's old pair ends, and both start trigger-to-trigger pairs.
      {"made a trigger",
       [](PhysicsWorld& w, BodyId, ColliderId c) { w.setColliderTrigger(c, true); }, true},
  };
  for (const Case& c : cases) {
    PhysicsWorld w;
    ColliderDesc v;
    v.trigger = true;
    v.halfExtents = {2, 2, 2};
    v.mask = 1;
    w.addCollider({}, v);
    BodyDesc d;
    d.useGravity = false;
    BodyId car = w.createBody(d);
    ColliderId box = w.addCollider(car, ColliderDesc{});
    w.step(kDt);
    ASSERT_EQ(w.events().size(), 2u) << c.name;
    c.act(w, car, box);
    for (int i = 0; i < 3; ++i) {
      w.step(kDt);
      EXPECT_EQ(countOf(w.events(), EventKind::TriggerExit), 0u) << c.name;
      EXPECT_EQ(countOf(w.events(), EventKind::TriggerEnter), c.newPairs && i == 0 ? 2u : 0u)
          << c.name;
      EXPECT_EQ(w.events().empty(), !c.newPairs) << c.name;
    }
  }
}

TEST_F(Triggers, StaticSceneryNeverTriggersStaticScenery) {
  addVolume();
  ColliderDesc wall;
  wall.halfExtents = {1, 1, 1};
  world.addCollider({}, wall);
  BodyDesc still;
  still.mass = 0;
  BodyId post = world.createBody(still);
  addBox(post);
  EXPECT_TRUE(run(3).empty());
  // The same body made dynamic is seen at once.
  world.setMass(post, 1);
  world.setUseGravity(post, false);
  EXPECT_EQ(countOf(run(1), EventKind::TriggerEnter), 1u);
}

TEST_F(Triggers, TriggerOnAMovingBodySeesStaticAndMovingThings) {
  ColliderDesc wall;
  wall.halfExtents = {1, 1, 1};
  wall.position = {5, 0, 0};
  wall.user = 1;
  ColliderId staticWall = world.addCollider({}, wall);
  BodyId other = addCar({-5, 0, 0});
  ColliderId otherBox = addBox(other);

  BodyId sensorCar = addCar({0, 0, 0});
  ColliderDesc sensor;
  sensor.trigger = true;
  sensor.halfExtents = {0.5f, 0.5f, 0.5f};
  ColliderId probe = world.addCollider(sensorCar, sensor);
  addBox(sensorCar);  // the body's own solid box is never reported to its own trigger
  EXPECT_TRUE(run(2).empty());

  // Its own solid box bumps into what the sensor finds; only the sensor's events matter here.
  world.setPosition(sensorCar, {4.2f, 0, 0});
  auto events = onlyTriggers(run(1));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, EventKind::TriggerEnter);
  EXPECT_EQ(events[0].self, probe);
  EXPECT_EQ(events[0].other, staticWall);
  EXPECT_TRUE(events[0].otherBody.empty());

  world.setPosition(sensorCar, {-4.2f, 0, 0});
  events = onlyTriggers(run(1));
  EXPECT_EQ(countOf(events, EventKind::TriggerExit), 1u);
  ASSERT_EQ(countOf(events, EventKind::TriggerEnter), 1u);
  EXPECT_EQ(events[0].other, otherBox);
}

TEST_F(Triggers, TwoOverlappingTriggersAreTwoPairs) {
  ColliderId fixed = addVolume();
  BodyId car = addCar({0, 0, 0});
  ColliderDesc sensor;
  sensor.trigger = true;
  ColliderId moving = world.addCollider(car, sensor);
  world.step(kDt);
  const auto& ev = world.events();
  ASSERT_EQ(countOf(ev, EventKind::TriggerEnter), 2u);
  EXPECT_EQ(ev[0].self, fixed.index < moving.index ? fixed : moving);
  EXPECT_EQ(ev[1].self, fixed.index < moving.index ? moving : fixed);
}

TEST_F(Triggers, KillPlaneCatchesAFallingBody) {
  ColliderDesc plane;
  plane.shape = ShapeKind::Plane;
  plane.trigger = true;
  plane.position = {0, -10, 0};
  world.addCollider({}, plane);
  BodyDesc d;
  BodyId falling = world.createBody(d);
  addBox(falling);
  int enteredAt = -1;
  for (int s = 0; s < 200 && enteredAt < 0; ++s) {
    world.step(kDt);
    if (countOf(world.events(), EventKind::TriggerEnter) == 1) enteredAt = s;
    // Not before its bottom face passes the plane.
    if (enteredAt < 0) {
      EXPECT_GE(world.position(falling).y - 0.5f, -10.0f);
    }
  }
  ASSERT_GE(enteredAt, 0);
  EXPECT_LT(world.position(falling).y - 0.5f, -10.0f);
}

// A mesh used as a trigger is a volume: a car well inside, touching no triangle, is in it.
TEST_F(Triggers, MeshVolumeContainsWhatIsInsideIt) {
  ColliderDesc mesh;
  mesh.shape = ShapeKind::Mesh;
  mesh.trigger = true;
  // A closed 6 m cube.
  mesh.vertices = {{-3, -3, -3}, {3, -3, -3}, {3, 3, -3}, {-3, 3, -3},
                   {-3, -3, 3},  {3, -3, 3},  {3, 3, 3},  {-3, 3, 3}};
  mesh.indices = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                  3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
  world.addCollider({}, mesh);
  addBox(addCar({0, 0, 0}));
  addBox(addCar({10, 0, 0}));
  const auto events = run(2);
  EXPECT_EQ(countOf(events, EventKind::TriggerEnter), 1u);
  EXPECT_EQ(countOf(events, EventKind::TriggerStay), 2u);
}

TEST_F(Triggers, SleepingBodyKeepsItsStays) {
  ColliderDesc ground;
  ground.shape = ShapeKind::Plane;
  world.addCollider({}, ground);
  addVolume({0, 2, 0});
  BodyDesc d;
  d.position = {0, 0.5f, 0};
  BodyId parked = world.createBody(d);
  addBox(parked);
  run(150);
  ASSERT_TRUE(world.sleeping(parked));
  const auto events = run(10);
  EXPECT_EQ(countOf(events, EventKind::TriggerStay), 10u);
  EXPECT_EQ(countOf(events, EventKind::TriggerExit), 0u);
}

TEST_F(Triggers, EventsComeSortedByKindThenSelfThenOther) {
  for (int i = 0; i < 4; ++i) addVolume({6.0f * static_cast<float>(i), 0, 0});
  std::vector<BodyId> cars;
  for (int i = 0; i < 4; ++i) {
    cars.push_back(addCar({-3.0f + 6.0f * static_cast<float>(i), 0, 0}, {3, 0, 0}));
    addBox(cars.back());
    addBox(cars.back(), {0, 0.6f, 0});
  }
  for (int s = 0; s < 60; ++s) {
    world.step(kDt);
    const auto& ev = world.events();
    for (size_t i = 1; i < ev.size(); ++i) {
      const auto key = [](const ContactEvent& e) {
        return std::tuple(e.kind, e.self.index, e.other.index);
      };
      ASSERT_LT(key(ev[i - 1]), key(ev[i])) << "step " << s << " event " << i;
    }
  }
}

}  // namespace
}  // namespace rt::phys
