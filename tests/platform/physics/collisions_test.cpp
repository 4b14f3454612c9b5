/*
 * Checks what the world reports about contacts and rays. The contact tests step the world and read
 * its event list after each step: a touching pair yields two events, one seen from each side, and
 * a resting box must not produce more. The ray tests share a fixture with ground, two boxes on one
 * static body and a trigger, all at known heights, so distances can be worked out by hand. User
 * numbers given to bodies and colliders come back in events and hits, which shows that the right
 * one was named.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/physics/physics_world.h"
#include "step.h"

namespace rt::phys {
namespace {

// Reads the list inside the loop because it holds the latest step's events; reading it once at the
// end would miss the earlier ones. The result is in order of time.
std::vector<ContactEvent> collect(PhysicsWorld& w, int steps, EventKind kind) {
  std::vector<ContactEvent> out;
  for (int i = 0; i < steps; ++i) {
    w.step(kDt);
    for (const ContactEvent& e : w.events()) {
      if (e.kind == kind) out.push_back(e);
    }
  }
  return out;
}

// A plane attached to no body, so events about it carry an empty body handle. The user number lets
// a test recognise it.
ColliderId addGroundOf(PhysicsWorld& w, uint64_t user = 1) {
  ColliderDesc plane;
  plane.shape = ShapeKind::Plane;
  plane.user = user;
  return w.addCollider({}, plane);
}

// The box falls 1.5 m, from centre 2 to 0.5, and lands after about 0.55 s. Over the whole run just
// two enters may appear, one for each side, and no exit.
TEST(Collisions, LandingBoxGetsOneEnterPerSideAndNoFlicker) {
  PhysicsWorld w;
  ColliderId ground = addGroundOf(w, 5);
  BodyDesc d;
  d.position = {0, 2, 0};
  d.user = 77;
  BodyId box = w.createBody(d);
  ColliderDesc c;
  c.user = 9;
  ColliderId boxCollider = w.addCollider(box, c);

  std::vector<ContactEvent> enters;
  std::vector<ContactEvent> exits;
  for (int s = 0; s < 200; ++s) {  // the landing and four seconds of resting
    w.step(kDt);
    for (const ContactEvent& e : w.events()) {
      if (e.kind == EventKind::CollisionEnter) enters.push_back(e);
      if (e.kind == EventKind::CollisionExit) exits.push_back(e);
    }
  }
  // Asserted and not merely expected, because the lines below index both events.
  ASSERT_EQ(enters.size(), 2u);
  EXPECT_TRUE(exits.empty());
  // The order of the two sides is not part of the contract, so they are told apart by collider.
  const ContactEvent& toBox = enters[0].self == boxCollider ? enters[0] : enters[1];
  const ContactEvent& toGround = enters[0].self == boxCollider ? enters[1] : enters[0];
  EXPECT_EQ(toBox.other, ground);
  EXPECT_EQ(toBox.selfBody, box);
  EXPECT_EQ(toBox.selfBodyUser, 77u);
  EXPECT_EQ(toBox.otherUser, 5u);
  // The plane belongs to no body, so the box sees an empty handle on the other side.
  EXPECT_TRUE(toBox.otherBody.empty());
  EXPECT_EQ(toGround.self, ground);
  EXPECT_EQ(toGround.otherBodyUser, 77u);
  EXPECT_EQ(toGround.otherUser, 9u);
  // The normal points from the other side to self: up for the box, down for the ground.
  EXPECT_GT(toBox.normal.y, 0.99f);
  EXPECT_LT(toGround.normal.y, -0.99f);
  // At about 5.4 m/s the box sinks up to one step's travel (0.11 m) before the solver acts.
  EXPECT_NEAR(toBox.point.y, 0, 0.12f);

  // A hop of a centimetre (a bump in the road) is not a new landing.
  const Vec3 resting = w.position(box);
  // Falling back 1 cm takes about 0.05 s, or three steps. The contact has to survive that gap,
  // otherwise an exit and a new enter would show up among these 25 steps.
  w.setPosition(box, resting + Vec3{0, 0.01f, 0});
  for (int s = 0; s < 25; ++s) {
    w.step(kDt);
    EXPECT_TRUE(w.events().empty()) << "step " << s;
  }

  // Lifted clear, the contact ends on both sides.
  w.setPosition(box, {0, 3, 0});
  // A gap of 2.5 m is far past what the contact tolerates, so a single step is enough to report
  // the exits.
  w.step(kDt);
  EXPECT_EQ(std::count_if(w.events().begin(), w.events().end(),
                          [](const ContactEvent& e) { return e.kind == EventKind::CollisionExit; }),
            2);
}

// Both feet belong to one body, so the body handle cannot tell them apart; the collider in the
// event must. The 3 degree turn puts the left foot about 0.1 m lower than the right, which fixes
// the order of landing.
TEST(Collisions, EachColliderOfACompoundBodyIsNamed) {
  PhysicsWorld w;
  addGroundOf(w);
  BodyDesc d;
  d.position = {0, 2, 0};
  d.rotation = Quat::euler({0, 0, 3});  // the left foot lands first
  BodyId body = w.createBody(d);
  ColliderDesc foot;
  foot.halfExtents = {0.3f, 0.3f, 0.3f};
  foot.position = {-1, 0, 0};
  ColliderId left = w.addCollider(body, foot);
  foot.position = {1, 0, 0};
  ColliderId right = w.addCollider(body, foot);
  const auto enters = collect(w, 100, EventKind::CollisionEnter);
  std::vector<ColliderId> selves;
  for (const ContactEvent& e : enters) {
    // Each landing also gives an event from the ground's side, whose self has no body. Skipping
    // those leaves the feet.
    if (!e.selfBody.empty()) selves.push_back(e.self);
  }
  ASSERT_EQ(selves.size(), 2u);
  EXPECT_EQ(selves[0], left);
  EXPECT_EQ(selves[1], right);
}

TEST(Collisions, BoxRestsOnAMeshAndNamesIt) {
  PhysicsWorld w;
  ColliderDesc road;
  road.shape = ShapeKind::Mesh;
  road.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // Both triangles are wound so that their normals point up, towards the falling box.
  road.indices = {0, 2, 1, 0, 3, 2};
  road.position = {0, 1, 0};
  ColliderId mesh = w.addCollider({}, road);
  BodyDesc d;
  d.position = {0, 3, 0};
  BodyId box = w.createBody(d);
  w.addCollider(box, ColliderDesc{});
  const auto enters = collect(w, 100, EventKind::CollisionEnter);
  ASSERT_EQ(enters.size(), 2u);
  EXPECT_TRUE(enters[0].other == mesh || enters[1].other == mesh);
  // The collider's own position lifts the flat mesh to y = 1, so the box's centre rests at 1 +
  // 0.5.
  EXPECT_NEAR(w.position(box).y, 1.5f, 0.02f);
}

TEST(Collisions, DisabledColliderFallsThroughSilently) {
  PhysicsWorld w;
  addGroundOf(w);
  BodyDesc d;
  d.position = {0, 0.5f, 0};
  BodyId box = w.createBody(d);
  ColliderId c = w.addCollider(box, ColliderDesc{});
  // The box starts exactly on the plane, so its two enters come within the first few steps.
  EXPECT_EQ(collect(w, 5, EventKind::CollisionEnter).size(), 2u);
  w.setColliderEnabled(c, false);
  for (int i = 0; i < 50; ++i) {
    w.step(kDt);
    // Disabling a touching collider ends the contact without an exit event, so code that waits for
    // one would not be told.
    EXPECT_TRUE(w.events().empty());
  }
  EXPECT_LT(w.position(box).y, -1);
}

// The plane, a loose block, a massless body and a kinematic body all overlap at the origin. None
// of them is dynamic, so no pair among them may report a contact.
TEST(Collisions, StaticAgainstStaticReportsNothing) {
  PhysicsWorld w;
  addGroundOf(w);
  ColliderDesc block;
  w.addCollider({}, block);  // half sunk into the ground
  BodyDesc still;
  still.mass = 0;
  w.addCollider(w.createBody(still), block);
  BodyDesc k;
  k.kinematic = true;
  w.addCollider(w.createBody(k), block);
  for (int i = 0; i < 5; ++i) {
    w.step(kDt);
    EXPECT_TRUE(w.events().empty());
  }
}

class Raycast : public ::testing::Test {
 protected:
  // Collider positions are relative to the body at y = 1. The low box is centred at (-2, 1, 0)
  // with its top at 1.5, the high box at (2, 2, 0) with its top at 2.5, and the trigger's top is
  // at 2.
  void SetUp() override {
    ground = addGroundOf(world, 1);
    BodyDesc d;
    d.mass = 0;
    d.position = {0, 1, 0};
    d.user = 50;
    body = world.createBody(d);
    ColliderDesc low;
    low.position = {-2, 0, 0};
    // Layers are bits: 2 here and 4 for the high box, so a ray can leave out one box through its
    // mask.
    low.layers = 2;
    low.user = 20;
    lowBox = world.addCollider(body, low);
    ColliderDesc high;
    high.position = {2, 1, 0};
    high.layers = 4;
    high.user = 30;
    highBox = world.addCollider(body, high);
    ColliderDesc volume;
    volume.trigger = true;
    volume.halfExtents = {1, 1, 1};
    volume.position = {6, 1, 0};
    volume.user = 40;
    trigger = world.addCollider({}, volume);
  }
  PhysicsWorld world;
  ColliderId ground, lowBox, highBox, trigger;
  BodyId body;
};

TEST_F(Raycast, FindsTheClosestColliderItIsAllowedToSee) {
  struct Case {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    uint32_t mask;
    bool triggers;
    ColliderId* expect;  // null: no hit
    float distance;
  };
  // Distances are origin to surface: 5 - 1.5 = 3.5 for the low box, 5 - 2 = 3 for the trigger. The
  // sideways ray at y = 2 clears the low box and meets the high box's face at x = 1.5, 11.5 from
  // -10. The direction of length 2 must still give metres. A ray that starts inside a box does not
  // report that box, and a zero direction hits nothing.
  const Case cases[] = {
      {"straight down on the ground", {10, 5, 0}, {0, -1, 0}, 100, kAllLayers, false, &ground, 5},
      {"down on the low box", {-2, 5, 0}, {0, -2, 0}, 100, kAllLayers, false, &lowBox, 3.5f},
      {"low box masked out", {-2, 5, 0}, {0, -1, 0}, 100, ~2u, false, &ground, 5},
      {"sideways into the high box",
       {-10, 2, 0},
       {1, 0, 0},
       100,
       kAllLayers,
       false,
       &highBox,
       11.5f},
      {"trigger skipped", {6, 5, 0}, {0, -1, 0}, 100, kAllLayers, false, &ground, 5},
      {"trigger hit when asked", {6, 5, 0}, {0, -1, 0}, 100, kAllLayers, true, &trigger, 3},
      {"from inside the low box, through it",
       {-2, 1, 0},
       {0, -1, 0},
       100,
       kAllLayers,
       false,
       &ground,
       1},
      {"too short", {10, 5, 0}, {0, -1, 0}, 4.9f, kAllLayers, false, nullptr, 0},
      {"pointing away", {10, 5, 0}, {0, 1, 0}, 100, kAllLayers, false, nullptr, 0},
      {"no direction", {10, 5, 0}, {0, 0, 0}, 100, kAllLayers, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto hit = world.raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers);
    if (!c.expect) {
      EXPECT_FALSE(hit) << c.name;
      continue;
    }
    ASSERT_TRUE(hit) << c.name;
    EXPECT_EQ(hit->collider, *c.expect) << c.name;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
    // The direction is normalised here because the distance is in metres and not in multiples of
    // the vector given.
    const Vec3 expectedPoint = c.origin + c.direction.normalized() * c.distance;
    EXPECT_NEAR(distance(hit->point, expectedPoint), 0, 1e-3f) << c.name;
  }
  const auto onBox = world.raycast({-2, 5, 0}, {0, -1, 0}, 100);
  ASSERT_TRUE(onBox);
  EXPECT_EQ(onBox->colliderUser, 20u);
  // The box is static, yet the hit still names its body and both user numbers.
  EXPECT_EQ(onBox->body, body);
  EXPECT_EQ(onBox->bodyUser, 50u);
  EXPECT_NEAR(onBox->normal.y, 1, 1e-4f);
}

// A dynamic body carries its colliders as one Bullet shape; the ray must still name the child.
TEST_F(Raycast, NamesTheChildOfAMovingCompound) {
  BodyDesc d;
  // Without gravity the body stays at y = 10 during the step, with its parts at x = -1 and x = 1
  // and a gap between them.
  d.useGravity = false;
  d.position = {0, 10, 0};
  BodyId car = world.createBody(d);
  ColliderDesc part;
  part.position = {-1, 0, 0};
  part.user = 1;
  ColliderId left = world.addCollider(car, part);
  part.position = {1, 0, 0};
  part.user = 2;
  ColliderId right = world.addCollider(car, part);
  world.step(kDt);
  const auto hitLeft = world.raycast({-1, 20, 0}, {0, -1, 0}, 100);
  const auto hitRight = world.raycast({1, 20, 0}, {0, -1, 0}, 100);
  ASSERT_TRUE(hitLeft && hitRight);
  EXPECT_EQ(hitLeft->collider, left);
  EXPECT_EQ(hitRight->collider, right);
  EXPECT_EQ(hitRight->body, car);
}

// A ray meets each collider where it is now, whatever moved since it was placed or since the last
// step; and of two colliders equally near it names one, at the right distance, the same each time.
TEST_F(Raycast, FindsCollidersWhereTheyAreNow) {
  ColliderDesc post;
  post.position = {20, 1, 0};
  post.user = 60;
  ColliderId moved = world.addCollider({}, post);
  world.step(kDt);
  // Moved after a step and without a new body, so a ray that relied on the old placement would
  // still find the post at x = 20.
  world.setColliderPose(moved, {30, 3, 0}, Quat{});
  BodyDesc d;
  d.position = {40, 10, 0};
  BodyId falling = world.createBody(d);
  ColliderDesc crate;
  crate.user = 70;
  ColliderId crateBox = world.addCollider(falling, crate);
  ColliderDesc twin;  // two boxes on the same spot: a tie for nearest
  twin.position = {50, 1, 0};
  twin.user = 80;
  ColliderId first = world.addCollider({}, twin);
  twin.user = 81;
  ColliderId second = world.addCollider({}, twin);
  // Thirty steps drop the crate about 1.8 m, to roughly y = 8.2.
  for (int i = 0; i < 30; ++i) world.step(kDt);  // the crate falls a few metres between checks
  const Vec3 cratePos = world.position(falling);
  // Makes sure the crate really moved; otherwise the check on its distance would pass with its
  // starting place too.
  ASSERT_LT(cratePos.y, 9);

  EXPECT_EQ(world.raycast({20, 5, 0}, {0, -1, 0}, 100)->collider, ground) << "the post left";
  const auto onPost = world.raycast({30, 10, 0}, {0, -1, 0}, 100);
  ASSERT_TRUE(onPost);
  EXPECT_EQ(onPost->collider, moved);
  // The post's top is at 3 + 0.5, so from y = 10 the ray travels 6.5 m.
  EXPECT_NEAR(onPost->distance, 6.5f, 1e-3f);
  const auto onCrate = world.raycast({40, 20, 0}, {0, -1, 0}, 100);
  ASSERT_TRUE(onCrate);
  EXPECT_EQ(onCrate->collider, crateBox);
  // Worked out from the position read after the last step, so the ray has to agree with what the
  // world itself reports.
  EXPECT_NEAR(onCrate->distance, 20 - (cratePos.y + 0.5f), 1e-2f);
  const auto onTwins = world.raycast({50, 10, 0}, {0, -1, 0}, 100);
  ASSERT_TRUE(onTwins);
  // Either twin is a right answer; what matters is the distance, 10 - 1.5 = 8.5, and that the
  // repeated ray below picks the same one.
  EXPECT_TRUE(onTwins->collider == first || onTwins->collider == second);
  EXPECT_NEAR(onTwins->distance, 8.5f, 1e-3f);
  EXPECT_EQ(world.raycast({50, 10, 0}, {0, -1, 0}, 100)->collider, onTwins->collider);
}

}  // namespace
}  // namespace rt::phys
