// Ray queries for cameras and the examiner.
#include <cmath>

#include "platform/physics/world_impl.h"

namespace rt::phys {

namespace {

// Bullet's closest-hit search, skipping colliders outside the layer mask.
struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
  // Held by reference, so a SolidRay cannot be assigned; that is why raycast copies the result
  // fields over one by one.
  const PhysicsWorld::Impl& w;
  uint32_t mask;
  uint32_t hitCollider = kNone;

  SolidRay(const btVector3& from, const btVector3& to, const PhysicsWorld::Impl& world,
           uint32_t layerMask)
      : ClosestRayResultCallback(from, to), w(world), mask(layerMask) {}

  // Returning the unchanged m_closestHitFraction for a rejected collider leaves the reach of the
  // search as it was, so a collider behind it can still be found.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // Within a body's compound shape Bullet names the child in m_triangleIndex.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const uint32_t ci = w.resolveContact(r.m_collisionObject, child);
    if (ci == kNone || (w.colliders[ci].layers & mask) == 0) return m_closestHitFraction;
    // Set together with the base class's closest hit, so the index and the hit point always belong
    // to the same collider.
    hitCollider = ci;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct LeafList : btDbvt::ICollide {
  std::vector<uint32_t>& out;
  explicit LeafList(std::vector<uint32_t>& o) : out(o) {}
  void Process(const btDbvtNode* leaf) override {
    // The leaf's data pointer is itself the collider index, stored as an integer; it must not be
    // dereferenced.
    out.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(leaf->data)));
  }
};

// Turns tree leaves into Bullet objects. Shifted colliders are left out because rayCandidates adds
// them itself, and they would otherwise be tested twice.
struct ObjectList : btDbvt::ICollide {
  const PhysicsWorld::Impl& w;
  std::vector<btCollisionObject*>& out;
  ObjectList(const PhysicsWorld::Impl& world, std::vector<btCollisionObject*>& o)
      : w(world), out(o) {}
  void Process(const btDbvtNode* leaf) override {
    const Collider& c = w.colliders[reinterpret_cast<uintptr_t>(leaf->data)];
    if (!c.shifted) out.push_back(c.object.get());  // those come from shiftedSolids
  }
};

// Well beyond the collision margin, Bullet's contact threshold and its broadphase's margin, by
// which Bullet's bounds of a static solid may stand out of the ones staticSolids keeps.
constexpr float kRaySlack = 0.25f;
// Metres added on each side of the cached box: a larger value means fewer refills but more
// candidates for every ray.
constexpr float kRayNearReach = 4.0f;

}  // namespace

// Fills out with the objects the segment might hit, a superset that still needs exact tests. Only
// the static solids are narrowed by position, through the list cached in near; the rest are added
// wherever they are.
void PhysicsWorld::Impl::rayCandidates(const btVector3& from, const btVector3& to, RayNear& near,
                                       std::vector<btCollisionObject*>& out) {
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  const btVector3 slack(kRaySlack, kRaySlack, kRaySlack);
  lo -= slack;
  hi += slack;
  // The slack counts here too. A ray from x = 0 to 10 caches -4.25 to 14.25; a later one reaching
  // x = 13 needs 13.25 and reuses the list, one reaching 14.1 needs 14.35 and refills it.
  const bool inside = lo.x() >= near.lo.x() && lo.y() >= near.lo.y() && lo.z() >= near.lo.z() &&
                      hi.x() <= near.hi.x() && hi.y() <= near.hi.y() && hi.z() <= near.hi.z();
  // The cached list holds raw object pointers, so it may be used only while staticVersion still
  // equals the value noted when it was filled.
  if (near.version != staticVersion || !inside) {
    // Round a car's four wheels and a few steps of its travel, as findNearStatics does.
    const btVector3 reach(kRayNearReach, kRayNearReach, kRayNearReach);
    near.lo = lo - reach;
    near.hi = hi + reach;
    near.version = staticVersion;
    near.statics.clear();
    if (staticSolids.m_root) {
      ObjectList collect(*this, near.statics);
      staticSolids.collideTVNoStackAlloc(
          staticSolids.m_root, btDbvtVolume::FromMM(near.lo, near.hi), queryStack, collect);
    }
  }
  // Assignment discards whatever the caller's vector held; everything after this appends.
  out = near.statics;
  for (uint32_t ci : shiftedSolids) {
    Collider& c = colliders[ci];
    if (c.placement == Placement::StaticSolid && c.leaf) out.push_back(c.object.get());
  }
  // Planes are infinite, so no box around the ray could rule them out.
  for (uint32_t ci : staticSolidPlanes) out.push_back(colliders[ci].object.get());
  for (Body& b : bodies)
    if (b.live && b.inWorld) out.push_back(b.rb.get());
}

// Finds the closest solid first, then lets triggers compete for what is left of the ray in front
// of it.
std::optional<RayHit> PhysicsWorld::Impl::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                  uint32_t mask, bool hitTriggers) {
  const float length = direction.length();
  // Summing the origin's components checks all three at once, since a single NaN or infinity makes
  // the sum non-finite.
  if (!std::isfinite(length) || length < 1e-9f || !std::isfinite(maxDistance) ||
      !(maxDistance > 0) || !std::isfinite(origin.x + origin.y + origin.z)) {
    return std::nullopt;
  }
  const btVector3 from = toBt(origin);
  // The direction is normalised, so a hit fraction of 1 means exactly maxDistance.
  const btVector3 to = from + toBt(direction / length) * maxDistance;

  SolidRay solid(from, to, *this, mask);
  const bool alone = rayByObject(
      *this, from, to, rayNear, rayScratch, [&] { return SolidRay(from, to, *this, mask); },
      [&](const SolidRay& hit) {
        solid.m_closestHitFraction = hit.m_closestHitFraction;
        solid.m_collisionObject = hit.m_collisionObject;
        solid.m_hitNormalWorld = hit.m_hitNormalWorld;
        solid.m_hitPointWorld = hit.m_hitPointWorld;
        solid.hitCollider = hit.hitCollider;
      });
  if (!alone) {
    // Clears anything the per-object pass may have stored before giving up. A leftover fraction
    // would shorten the search of the whole world, and a leftover object would make hasHit() true
    // without a new hit.
    solid.m_closestHitFraction = 1;
    solid.m_collisionObject = nullptr;
    solid.hitCollider = kNone;
    world.rayTest(from, to, solid);
  }
  uint32_t best = solid.hasHit() ? solid.hitCollider : kNone;
  float fraction = solid.hasHit() ? solid.m_closestHitFraction : 1.0f;
  btVector3 point = solid.m_hitPointWorld;
  btVector3 normal = solid.m_hitNormalWorld;

  if (hitTriggers) {
    std::vector<uint32_t> candidates;
    LeafList collect(candidates);
    if (staticTriggers.m_root) btDbvt::rayTest(staticTriggers.m_root, from, to, collect);
    candidates.insert(candidates.end(), staticTriggerPlanes.begin(), staticTriggerPlanes.end());
    // These are added without a bounds test; the exact ray test below rejects the ones the ray
    // misses.
    for (uint32_t ci : moving) {
      if (colliders[ci].trigger) candidates.push_back(ci);
    }
    const btTransform fromTf(btQuaternion::getIdentity(), from);
    const btTransform toTf(btQuaternion::getIdentity(), to);
    for (uint32_t ci : candidates) {
      Collider& c = colliders[ci];
      if ((c.layers & mask) == 0) continue;
      btCollisionWorld::ClosestRayResultCallback single(from, to);
      // Starts from the best fraction so far: with a solid at 0.5, a trigger at 0.3 replaces it
      // and one at 0.7 is dropped. On a tie the earlier find stays.
      single.m_closestHitFraction = fraction;
      btCollisionWorld::rayTestSingle(fromTf, toTf, &objectOf(ci), c.shape.get(), c.world, single);
      if (single.hasHit() && single.m_closestHitFraction < fraction) {
        best = ci;
        fraction = single.m_closestHitFraction;
        point = single.m_hitPointWorld;
        normal = single.m_hitNormalWorld;
      }
    }
  }
  if (best == kNone) return std::nullopt;

  RayHit hit;
  hit.point = toRt(point);
  // A near-zero normal is passed on as it is, because normalising it would divide by almost
  // nothing.
  hit.normal = toRt(normal.fuzzyZero() ? normal : normal.normalized());
  // For example, fraction 0.25 of a 20 m ray gives 5 m.
  hit.distance = fraction * maxDistance;
  hit.collider = colliderId(best);
  hit.colliderUser = colliders[best].user;
  // For a standalone collider the body handle stays empty and bodyUser stays 0.
  if (colliders[best].body != kNone) {
    hit.body = bodyId(colliders[best].body);
    hit.bodyUser = bodies[colliders[best].body].user;
  }
  return hit;
}

}  // namespace rt::phys
