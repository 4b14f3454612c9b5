// A town's colliders are mostly still scenery: a few moving bodies among thousands of static
// boxes, meshes and volumes. The same little scene, played alone and then among many other static
// colliders (added before, between and after its bodies, some removed again while it runs), must
// give the same contacts, trigger events and ray hits, step for step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"
#include "step.h"

namespace rt::phys {
namespace {

constexpr int kSceneSteps = 400;

// What the scene gave: every event by its colliders' user ids, ray hits, the bodies' poses.
struct Recording {
  std::vector<std::string> events;  // "step kind self other"
  std::vector<ContactEvent> enters;
  std::vector<std::string> rays;  // "step user"
  std::vector<float> rayDistances;
  std::vector<float> poses;
};

// Far from the scene (a kilometre off), in a grid: solid boxes, a few volumes among them.
std::vector<ColliderId> addScenery(PhysicsWorld& w, int count, uint64_t firstUser) {
  std::vector<ColliderId> out;
  for (int i = 0; i < count; ++i) {
    ColliderDesc c;
    c.trigger = i % 8 == 0;
    c.position = {1000.0f + 3.0f * static_cast<float>(i % 100), 0.5f,
                  3.0f * static_cast<float>(i / 100) + static_cast<float>(firstUser % 1000)};
    c.user = firstUser + static_cast<uint64_t>(i);
    out.push_back(w.addCollider({}, c));
  }
  return out;
}

Recording playScene(int sceneryPerBatch) {
  PhysicsWorld w;
  Recording r;
  addScenery(w, sceneryPerBatch, 100'000);

  ColliderDesc ground;
  ground.shape = ShapeKind::Plane;
  ground.user = 1;
  w.addCollider({}, ground);
  ColliderDesc kerb;
  kerb.halfExtents = {2, 0.1f, 0.2f};
  kerb.position = {0, 0.1f, 3};
  kerb.user = 2;
  w.addCollider({}, kerb);
  ColliderDesc ramp;  // a slab of two triangles, 0.3 m above the ground
  ramp.shape = ShapeKind::Mesh;
  ramp.vertices = {{4, 0.3f, -2}, {8, 0.3f, -2}, {8, 0.3f, 2}, {4, 0.3f, 2}};
  ramp.indices = {0, 2, 1, 0, 3, 2};
  ramp.user = 3;
  w.addCollider({}, ramp);
  ColliderDesc line;
  line.trigger = true;
  line.halfExtents = {2, 1, 0.3f};
  line.position = {0, 1, 1.5f};
  line.user = 4;
  w.addCollider({}, line);

  // A box pushed along the ground through the volume and into the kerb.
  BodyDesc slider;
  slider.position = {0, 0.5f, 0};
  slider.velocity = {0, 0, 5};
  slider.user = 10;
  BodyId a = w.createBody(slider);
  ColliderDesc box;
  box.user = 10;
  w.addCollider(a, box);
  // A turned box dropped on the mesh, left to rest (and sleep), pushed off later.
  BodyDesc dropped;
  dropped.position = {6, 2, 0};
  dropped.rotation = Quat::euler({20, 30, 10});
  dropped.user = 11;
  BodyId b = w.createBody(dropped);
  box.user = 11;
  w.addCollider(b, box);

  std::vector<ColliderId> between = addScenery(w, sceneryPerBatch, 200'000);

  // A kinematic sweeper carrying a volume low over the kerb and the mesh.
  BodyDesc sweeper;
  sweeper.kinematic = true;
  sweeper.position = {-6, 0.4f, 2.5f};
  sweeper.user = 12;
  BodyId k = w.createBody(sweeper);
  ColliderDesc sweep;
  sweep.trigger = true;
  sweep.halfExtents = {0.5f, 0.3f, 1};
  sweep.user = 13;
  w.addCollider(k, sweep);

  for (int s = 0; s < kSceneSteps; ++s) {
    if (s == 100) addScenery(w, sceneryPerBatch, 300'000);
    if (s == 150) {
      for (size_t i = 0; i < between.size(); i += 2) w.removeCollider(between[i]);
    }
    if (s == 300) w.addForce(b, {-300, 0, 0});
    w.setPosition(k, {-6 + 0.05f * static_cast<float>(s), 0.4f, 2.5f});
    w.step(kDt);
    for (const ContactEvent& e : w.events()) {
      r.events.push_back(std::to_string(s) + " " + std::to_string(static_cast<int>(e.kind)) + " " +
                         std::to_string(e.selfUser) + " " + std::to_string(e.otherUser));
      if (e.kind == EventKind::CollisionEnter) r.enters.push_back(e);
    }
    if (s % 20 == 0) {
      for (Vec3 from : {Vec3{0, 3, 3}, Vec3{6, 3, 1.5f}, Vec3{0, 3, 1.5f}}) {
        auto hit = w.raycast(from, {0, -1, 0}, 10, kAllLayers, true);
        r.rays.push_back(std::to_string(s) + " " + (hit ? std::to_string(hit->colliderUser) : "-"));
        r.rayDistances.push_back(hit ? hit->distance : -1);
      }
    }
  }
  for (BodyId body : {a, b, k}) {
    Vec3 p = w.position(body);
    Quat q = w.rotation(body);
    r.poses.insert(r.poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return r;
}

TEST(StillScenery, AStaticColliderAmongManyGivesTheSameContactsAndTriggers) {
  const Recording alone = playScene(0);
  const Recording among = playScene(6000);

  // The scene itself did what it is for: each of its scenery colliders was touched or entered.
  for (const char* pair : {" 3 10 1", " 3 10 2", " 3 11 3", " 0 4 10", " 0 13 2", " 0 13 3"}) {
    bool seen = false;
    for (const std::string& e : alone.events) seen = seen || e.ends_with(pair);
    EXPECT_TRUE(seen) << "no event \"kind self other\" =" << pair;
  }

  ASSERT_EQ(alone.events.size(), among.events.size());
  for (size_t i = 0; i < alone.events.size(); ++i)
    ASSERT_EQ(alone.events[i], among.events[i]) << "event " << i;
  ASSERT_EQ(alone.enters.size(), among.enters.size());
  for (size_t i = 0; i < alone.enters.size(); ++i) {
    SCOPED_TRACE("collision enter " + std::to_string(i));
    for (auto [x, y] : {std::pair{alone.enters[i].point, among.enters[i].point},
                        std::pair{alone.enters[i].normal, among.enters[i].normal}}) {
      EXPECT_NEAR(x.x, y.x, 1e-4f);
      EXPECT_NEAR(x.y, y.y, 1e-4f);
      EXPECT_NEAR(x.z, y.z, 1e-4f);
    }
  }
  EXPECT_EQ(alone.rays, among.rays);
  ASSERT_EQ(alone.rayDistances.size(), among.rayDistances.size());
  for (size_t i = 0; i < alone.rayDistances.size(); ++i)
    EXPECT_NEAR(alone.rayDistances[i], among.rayDistances[i], 1e-4f) << "ray " << i;
  ASSERT_EQ(alone.poses.size(), among.poses.size());
  for (size_t i = 0; i < alone.poses.size(); ++i)
    EXPECT_NEAR(alone.poses[i], among.poses[i], 1e-4f) << "pose value " << i;
}

}  // namespace
}  // namespace rt::phys
