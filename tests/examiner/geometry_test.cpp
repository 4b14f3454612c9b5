// The ground geometry the examiner plans with: where a line runs through a volume, whether two
// rectangles touch, and what a rotated, scaled box collider covers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "examiner/Footprint.h"
#include "examiner/LevelMap.h"
#include "platform/bodies/bodies.h"
#include "platform/core/engine.h"

using exam::Footprint;
using exam::Path;
using rt::Vec3;

namespace {

// A 4 m (x) by 2 m (z) rectangle at the origin, turned `yaw` degrees.
Footprint box(float yaw) {
  Footprint f;
  rt::Quat q = rt::Quat::euler({0, yaw, 0});
  // The axes are brought to unit length so that halfA and halfB remain plain metres along them.
  // axisA follows the object's own x and axisB its own z.
  f.axisA = exam::flat(q * Vec3{1, 0, 0}).normalized();
  f.axisB = exam::flat(q * Vec3{0, 0, 1}).normalized();
  f.halfA = 2;
  f.halfB = 1;
  return f;
}

// The expected span is given as fractions of the way from a to b, not in metres, and no span means
// that the line misses the volume. grow widens the rectangle on every side.
struct Clip {
  const char* what;
  float yaw;
  Vec3 a, b;
  float grow;
  std::optional<exam::Span> expected;
};

TEST(ExaminerGeometry, WhereALineRunsThroughAVolume) {
  // The first line is 10 m long and meets the box from x = -2 to 2, which is 3/10 to 7/10 of the
  // way. With 2.5 m of growth the box reaches z = 3.5 and x = 4.5, so the line at z = 3 is inside
  // from 0.5 m to 9.5 m, or 0.05 to 0.95.
  const Clip cases[] = {
      {"across the long side", 0, {-5, 0, 0}, {5, 0, 0}, 0, exam::Span{0.3f, 0.7f}},
      {"beside it", 0, {-5, 0, 3}, {5, 0, 3}, 0, std::nullopt},
      {"beside it, within the growth", 0, {-5, 0, 3}, {5, 0, 3}, 2.5f, exam::Span{0.05f, 0.95f}},
      {"turned a quarter: the long side lies along z",
       90,
       {0, 0, -5},
       {0, 0, 5},
       0,
       exam::Span{0.3f, 0.7f}},
      {"from inside", 0, {0, 0, 0}, {10, 0, 0}, 0, exam::Span{0, 0.2f}},
      {"stopping short", 0, {-10, 0, 0}, {-3, 0, 0}, 0, std::nullopt},
  };
  for (const Clip& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = box(c.yaw).clip(c.a, c.b, c.grow);
    // This must stop the test on a mismatch: once it holds, a span in got means there is also one
    // in expected to read below.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_NEAR(got->from, c.expected->from, 1e-4f);
    EXPECT_NEAR(got->to, c.expected->to, 1e-4f);
  }
}

// With the car at (3.6, 2.4) the two shapes overlap along the box's own x and z. Along the car's
// length the centres are 6 × 0.707 = 4.24 m apart, while the half sizes reach only 2.12 + 2.1 =
// 4.22 m, so that axis alone separates them. At (2.6, 1.4) the distance falls to 2.83 m and no
// axis does.
TEST(ExaminerGeometry, RectanglesTouchOnlyWhereNoAxisSeparatesThem) {
  Footprint car;  // 1.8 by 4.2, turned 45 degrees, near the box's corner
  car.halfA = 0.9f;
  car.halfB = 2.1f;
  rt::Quat q = rt::Quat::euler({0, 45, 0});
  car.axisA = exam::flat(q * Vec3{1, 0, 0}).normalized();
  car.axisB = exam::flat(q * Vec3{0, 0, 1}).normalized();
  car.center = {3.6f, 0, 2.4f};
  EXPECT_FALSE(box(0).overlaps(car)) << "the corners' bounding boxes overlap, the shapes do not";
  car.center = {2.6f, 0, 1.4f};
  EXPECT_TRUE(box(0).overlaps(car));
  // The answer must not depend on which rectangle is asked.
  EXPECT_TRUE(car.overlaps(box(0)));
}

// Positions are metres along the path, unlike the fractions clip gives. The bend lies inside the
// box at 6 m, so the two legs' pieces, 4 to 6 and 6 to 7, must come back as one crossing. at(9) is
// 3 m into the second leg, at z = 3.
TEST(ExaminerGeometry, APathCrossesAVolumeOnceAcrossABend) {
  Path path;
  path.points = {{-6, 0, 0}, {0, 0, 0}, {0, 0, 6}};
  auto c = path.crossing(box(0));
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->from, 4, 1e-4f);  // in through the short side at x = -2
  EXPECT_NEAR(c->to, 7, 1e-4f);    // out through the long side at z = 1
  EXPECT_NEAR(path.length(), 12, 1e-4f);
  Vec3 mid = path.at(9);
  EXPECT_NEAR(mid.z, 3, 1e-4f);
}

TEST(ExaminerGeometry, AFootprintFollowsTheColliderItsObjectTurnsAndScales) {
  rt::Engine engine;
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
    {"name": "Bay", "position": [10, 0, 5], "rotation": [0, 90, 0], "scale": 2, "scripts": [
      {"class": "BoxCollider", "isTrigger": true, "center": [0, 0.5, 1], "size": [3, 1, 1]}]}]})",
                                   "bay"));
  Footprint f = exam::footprintOf(*engine.find("Bay"));
  // The collider's centre is 1 m along the bay's own z, which the turn points along world x.
  EXPECT_NEAR(f.center.x, 12, 1e-4f);
  // Scale 2 doubles the collider's offset and its size: the centre moves 2 m from x = 10 to 12,
  // and the 3 by 1 box becomes 6 by 2 m, giving half sizes of 3 and 1.
  EXPECT_NEAR(f.center.z, 5, 1e-4f);
  EXPECT_NEAR(f.halfA, 3, 1e-4f);
  EXPECT_NEAR(f.halfB, 1, 1e-4f);
  // extentAlong gives half the width in a direction, whichever way along it the side's axis
  // points.
  EXPECT_NEAR(f.extentAlong({0, 0, 1}), 3, 1e-4f) << "the 6 m side runs along world z";
  EXPECT_NEAR(f.extentAlong({1, 0, 0}), 1, 1e-4f);
}

// The kept footprints give what footprintOf gives now, whatever changed since they were asked.
TEST(ExaminerGeometry, KeptFootprintsFollowEveryChange) {
  rt::Engine engine;
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
    {"name": "Junction", "position": [0, 0, 0], "children": [
      {"name": "Volume", "position": [10, 0, 5], "children": [
        {"name": "Box", "position": [1, 0, 0], "scripts": [
          {"class": "BoxCollider", "isTrigger": true, "size": [4, 1, 2]}]}]}]},
    {"name": "Post", "position": [-3, 0, 2]},
    {"name": "Elsewhere", "position": [50, 0, 50], "rotation": [0, 30, 0]}]})",
                                   "kept"));
  rt::GameObject& volume = *engine.find("Junction/Volume");
  rt::GameObject& post = *engine.find("Post");
  rt::GameObject& box = *engine.find("Junction/Volume/Box");
  auto* collider = box.getComponent<rt::BoxCollider>();
  // The changes add up, each applied on top of those before it, and the first does nothing in
  // order to test plain reuse. They touch what a footprint can depend on: a parent's place, the
  // box's own turn, size and centre, a box appearing on the object itself, and a new parent.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"nothing", [] {}},
      {"the parent above moved",
       [&] {
         engine.find("Junction")->transform().setPosition({4, 0, 4});
       }},
      {"the box's object turned",
       [&] {
         box.transform().setLocalEulerAngles({0, 45, 0});
       }},
      {"the box grew",
       [&] {
         collider->size = {6, 1, 2};
       }},
      {"the box's centre moved",
       [&] {
         collider->center = {0, 0, 3};
       }},
      {"a box came first on the volume",
       [&] {
         volume.addComponent<rt::BoxCollider>()->size = {1, 1, 9};
       }},
      {"the post got a box",
       [&] {
         post.addComponent<rt::BoxCollider>()->size = {2, 1, 2};
       }},
      {"the post moved under a turned parent",
       [&] { post.setParent(engine.find("Elsewhere"), false); }},
  };
  // One cache serves the whole sequence, so anything stale left by an earlier change would show up
  // in a later step.
  exam::FootprintCache kept;
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    // Asking before the change fills the cache with the old answer. Without this, the question
    // after the change might be answered by a first computation and prove nothing about staleness.
    kept.of(volume);
    kept.of(post);
    change();
    for (const rt::GameObject* o : {&volume, &post}) {
      const Footprint want = exam::footprintOf(*o);
      const Footprint& got = kept.of(*o);
      // The comparison is exact, without a tolerance, because a kept footprint must equal a newly
      // computed one and not just come close.
      EXPECT_EQ(got.center, want.center);
      EXPECT_EQ(got.axisA, want.axisA);
      EXPECT_EQ(got.axisB, want.axisB);
      EXPECT_EQ(got.halfA, want.halfA);
      EXPECT_EQ(got.halfB, want.halfB);
    }
  }
}

// Passing a route volume switches on the volumes under its next object: a volume moved to
// another parent, or gone, is followed (or not) from then on.
TEST(ExaminerGeometry, TheVolumesAfterALinkFollowTheHierarchy) {
  rt::Engine engine;
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
    {"name": "First"},
    {"name": "GateA", "children": [{"name": "Second"}]},
    {"name": "GateB", "children": [{"name": "Third"}]}]})",
                                   "chain"));
  exam::LevelMap map;
  // Makes a link from object paths. A null next marks the end of the chain, after which nothing is
  // switched on.
  auto link = [&](const char* volume, const char* next) {
    exam::ChainLink l;
    l.volume = engine.find(volume);
    if (next) l.next = engine.find(next);
    return l;
  };
  map.chain = {link("First", "GateA"), link("GateA/Second", "GateB"), link("GateB/Third", nullptr)};
  auto after = [&](size_t i) {
    std::vector<size_t> out;
    // The pointers that following returns point into map.chain, so subtracting its start gives the
    // link's index. This holds only while the vector is not resized.
    for (const exam::ChainLink* l : map.following(map.chain[i]))
      out.push_back(static_cast<size_t>(l - map.chain.data()));
    return out;
  };
  EXPECT_EQ(after(0), std::vector<size_t>{1});
  EXPECT_EQ(after(1), std::vector<size_t>{2});
  EXPECT_TRUE(after(2).empty());
  // Third now lies under GateA, so the first link leads to both volumes in chain order, and GateB
  // has none left for the second link. The chain itself is not rebuilt, so the answer has to come
  // from the current hierarchy.
  engine.find("GateB/Third")->setParent(engine.find("GateA"));
  EXPECT_EQ(after(0), (std::vector<size_t>{1, 2})) << "moved under the first link's next";
  EXPECT_TRUE(after(1).empty());
  engine.destroy(engine.find("GateA/Second"));
  // A frame is run so that the destruction is carried out before the chain is asked again.
  engine.runFrame(1.0 / 60);
  EXPECT_EQ(after(0), std::vector<size_t>{2}) << "the destroyed volume is gone";
}

}  // namespace
