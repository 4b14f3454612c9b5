/*
 * Checks boxesOverlap and boxBelowPlane on hand-made cases close to the point of touching, and
 * boxesOverlap again on random pairs judged by Bullet. Touching without depth counts as no overlap
 * in both tables. The random test hands Bullet the centre, half sizes and axes stored in each
 * OrientedBox, so both sides judge the same geometry.
 */
#include "platform/physics/overlap.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/physics/bullet.h"

namespace rt::phys {
namespace {

OrientedBox box(Vec3 center, Vec3 half, Quat rotation = {}) {
  return OrientedBox::from(center, rotation, half);
}

TEST(BoxOverlap, CasesAroundTheBoundary) {
  const Vec3 unit{1, 1, 1};
  // Turned, the unit cube reaches 1.414 along x and the other cube reaches 1, so they meet at
  // 2.414: a centre at 2.4 is in, one at 2.45 is out.
  const Quat yaw45 = Quat::euler({0, 45, 0});
  struct Case {
    const char* name;
    OrientedBox a, b;
    bool overlap;
  };
  // In the last row the small box's nearest corner is at (1.3, 1.3) in x and z. That is within the
  // 1.414 bounds, but the turned cube ends where |x| + |z| = 1.414.
  const Case cases[] = {
      {"same box", box({}, unit), box({}, unit), true},
      {"one inside the other", box({}, {3, 3, 3}), box({0.5f, 0, 0}, unit), true},
      {"faces touching", box({}, unit), box({2, 0, 0}, unit), false},
      {"faces just overlapping", box({}, unit), box({1.999f, 0, 0}, unit), true},
      {"apart along z", box({}, unit), box({0, 0, 2.5f}, unit), false},
      {"edges touching diagonally", box({}, unit), box({2, 2, 0}, unit), false},
      // A cube turned 45 degrees reaches sqrt(2) along x.
      {"turned corner reaching in", box({}, unit), box({2.4f, 0, 0}, unit, yaw45), true},
      {"turned corner short of it", box({}, unit), box({2.45f, 0, 0}, unit, yaw45), false},
      // Inside the turned box's bounding box but outside the box itself.
      {"in the bounds, not the box", box({0, 0, 0}, unit, yaw45),
       box({1.6f, 0, 1.6f}, {0.3f, 0.3f, 0.3f}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boxesOverlap(c.a, c.b), c.overlap) << c.name;
    // The answer must not depend on which box comes first.
    EXPECT_EQ(boxesOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
  }
}

// Bullet's GJK distance between the same two boxes is the reference; pairs too close to touching
// for its float precision are skipped. Random turns exercise the edge-against-edge axes, which
// the hand-made cases barely reach.
TEST(BoxOverlap, AgreesWithBulletOnRandomTurnedBoxes) {
  // A fixed seed repeats the pairs from run to run, so a failing index can be looked at again.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> pos(-3, 3);
  std::uniform_real_distribution<float> size(0.2f, 2.0f);
  std::uniform_real_distribution<float> angle(0, 360);
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  // The world keeps pointers to the three objects above, so they must outlive it.
  btCollisionWorld world(&dispatcher, &broadphase, &config);

  struct Penetration : btCollisionWorld::ContactResultCallback {
    // Stays huge when Bullet reports no point, which then reads as clearly apart.
    float deepest = 1e9f;
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      deepest = std::min(deepest, p.getDistance());
      return 0;
    }
  };

  int checked = 0;
  int overlapping = 0;
  for (int i = 0; i < 3000; ++i) {
    const OrientedBox a = box({pos(rng), pos(rng), pos(rng)}, {size(rng), size(rng), size(rng)},
                              Quat::euler({angle(rng), angle(rng), angle(rng)}));
    const OrientedBox b = box({pos(rng), pos(rng), pos(rng)}, {size(rng), size(rng), size(rng)},
                              Quat::euler({angle(rng), angle(rng), angle(rng)}));
    btBoxShape shapeA(btVector3(a.half.x, a.half.y, a.half.z));
    btBoxShape shapeB(btVector3(b.half.x, b.half.y, b.half.z));
    shapeA.setMargin(1e-4f);
    shapeB.setMargin(1e-4f);
    auto transform = [](const OrientedBox& o) {
      // The constructor takes rows, so each box axis becomes a column.
      btMatrix3x3 basis(o.axis[0].x, o.axis[1].x, o.axis[2].x, o.axis[0].y, o.axis[1].y,
                        o.axis[2].y, o.axis[0].z, o.axis[1].z, o.axis[2].z);
      return btTransform(basis, btVector3(o.center.x, o.center.y, o.center.z));
    };
    btCollisionObject objA, objB;
    objA.setCollisionShape(&shapeA);
    objB.setCollisionShape(&shapeB);
    objA.setWorldTransform(transform(a));
    objB.setWorldTransform(transform(b));
    Penetration result;
    // Makes Bullet report small gaps too. A gap of 0.001 is then seen and skipped below, instead
    // of leaving 1e9 and being compared.
    result.m_closestDistanceThreshold = 1.0f;
    world.contactPairTest(&objA, &objB, result);
    if (std::fabs(result.deepest) < 2e-3f) continue;  // too close to call
    const bool bulletSays = result.deepest < 0;
    ASSERT_EQ(boxesOverlap(a, b), bulletSays) << "pair " << i << " distance " << result.deepest;
    ++checked;
    overlapping += bulletSays ? 1 : 0;
  }
  // The sample must hold both answers in numbers, or it proves little.
  EXPECT_GT(checked, 2500);
  EXPECT_GT(overlapping, 300);
  EXPECT_GT(checked - overlapping, 300);
}

// Everything on the side away from the normal is solid, so a box wholly beneath the surface still
// overlaps.
TEST(BoxBelowPlane, HalfSpaceIsSolid) {
  const Vec3 up = Vec3::up();
  struct Case {
    const char* name;
    OrientedBox b;
    Vec3 planePoint, normal;
    bool overlap;
  };
  // Along this normal the box at (0, 2, 2) has its centre at 2.83 and reaches 0.71 towards the
  // plane, so it is clear. The one at (0, 0, -2) has its centre at -1.41 and lies wholly behind.
  const Vec3 tilt = (Vec3{0, 1, 1}).normalized();
  const Case cases[] = {
      {"resting on the plane", box({0, 1, 0}, {1, 1, 1}), {}, up, false},
      {"sunk a little", box({0, 0.999f, 0}, {1, 1, 1}), {}, up, true},
      {"fully below", box({0, -5, 0}, {1, 1, 1}), {}, up, true},
      {"above", box({0, 3, 0}, {1, 1, 1}), {}, up, false},
      // A cube on its edge reaches sqrt(2) down.
      {"on edge, corner in", box({0, 1.4f, 0}, {1, 1, 1}, Quat::euler({0, 0, 45})), {}, up, true},
      {"on edge, clear", box({0, 1.45f, 0}, {1, 1, 1}, Quat::euler({0, 0, 45})), {}, up, false},
      {"raised plane", box({0, 1, 0}, {1, 1, 1}, {}), {0, 0.5f, 0}, up, true},
      {"tilted plane", box({0, 2, 2}, {0.5f, 0.5f, 0.5f}), {}, tilt, false},
      {"tilted plane, box behind it", box({0, 0, -2}, {0.5f, 0.5f, 0.5f}), {}, tilt, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boxBelowPlane(c.b, c.planePoint, c.normal), c.overlap) << c.name;
  }
}

}  // namespace
}  // namespace rt::phys
