// Turning a step's contacts and overlaps into ContactEvents (see physics_world.h for the rules).
#include <algorithm>

#include "platform/physics/overlap.h"
#include "platform/physics/world_impl.h"

namespace rt::phys {

namespace {

// The columns of the rotation are the box's own axes in world space, and half holds its half size
// along each of them.
OrientedBox boxOf(const Collider& c) {
  const btMatrix3x3& basis = c.world.getBasis();
  OrientedBox b;
  b.center = toRt(c.world.getOrigin());
  for (int i = 0; i < 3; ++i) b.axis[i] = toRt(basis.getColumn(i));
  b.half = toRt(c.half);
  return b;
}

// The comparisons are strict: boxes that only share a face do not overlap.
bool aabbsOverlap(const Collider& a, const Collider& b) {
  return a.aabbMin.x() < b.aabbMax.x() && b.aabbMin.x() < a.aabbMax.x() &&
         a.aabbMin.y() < b.aabbMax.y() && b.aabbMin.y() < a.aabbMax.y() &&
         a.aabbMin.z() < b.aabbMax.z() && b.aabbMin.z() < a.aabbMax.z();
}

struct AnyPenetration : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Only negative distances count as penetration, so a point at exactly 0 is a touch and not an
    // overlap.
    if (point.getDistance() < 0) hit = true;
    return 0;
  }
};

// Collects the static leaves whose bounds meet a query box.
struct LeafCollector : btDbvt::ICollide {
  std::vector<uint32_t>* out;
  explicit LeafCollector(std::vector<uint32_t>* o) : out(o) {}
  void Process(const btDbvtNode* leaf) override {
    // The leaf's data pointer carries a collider index as a plain number; it must not be
    // dereferenced.
    out->push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(leaf->data)));
  }
};

}  // namespace

// Maps one side of a Bullet contact to a collider index. An object with a user index of 0 or more
// is a collider itself; otherwise the second user index names a body, and the contact's child
// index picks among its colliders. A body with one collider ignores the child index; any other
// index out of range gives kNone.
uint32_t PhysicsWorld::Impl::resolveContact(const btCollisionObject* object, int childIndex) const {
  const int ci = object->getUserIndex();
  if (ci >= 0) return static_cast<uint32_t>(ci);
  const int bi = object->getUserIndex2();
  if (bi < 0) return kNone;
  const std::vector<uint32_t>& children = bodies[static_cast<size_t>(bi)].childToCollider;
  if (children.size() == 1) return children[0];
  if (childIndex >= 0 && static_cast<size_t>(childIndex) < children.size()) {
    return children[static_cast<size_t>(childIndex)];
  }
  return kNone;
}

// Adds one event as seen from self. Both indexes must still name entries in colliders, for exits
// too, although those pairs come from the step before. The body fields keep their defaults for a
// collider without a body.
void PhysicsWorld::Impl::pushEvent(EventKind kind, uint32_t self, uint32_t other,
                                   const btVector3& point, const btVector3& normal) {
  const Collider& s = colliders[self];
  const Collider& o = colliders[other];
  ContactEvent e;
  e.kind = kind;
  e.self = colliderId(self);
  e.other = colliderId(other);
  e.selfUser = s.user;
  e.otherUser = o.user;
  if (s.body != kNone) {
    e.selfBody = bodyId(s.body);
    e.selfBodyUser = bodies[s.body].user;
  }
  if (o.body != kNone) {
    e.otherBody = bodyId(o.body);
    e.otherBodyUser = bodies[o.body].user;
  }
  e.point = toRt(point);
  e.normal = toRt(normal);
  events.push_back(e);
}

// Compares this step's contact points with the pairs that touched last step, and reports each
// start and end twice, once from either side. Both lists are sorted by pair key, so one walk
// through them finds what is new, kept or gone.
void PhysicsWorld::Impl::gatherCollisions() {
  records.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      const uint32_t a = resolveContact(m->getBody0(), p.m_index0);
      const uint32_t b = resolveContact(m->getBody1(), p.m_index1);
      // Skips contacts that cannot be traced to two different colliders.
      if (a == kNone || b == kNone || a == b) continue;
      // Bullet's normal points from body 1 towards body 0.
      const btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      // The lower index goes first in the key, so a pair has one key whichever way Bullet orders
      // its bodies. The normal is flipped along with it and so points towards the lower collider.
      if (a < b) {
        records.push_back({pairKey(a, b), p.getDistance(), mid, p.m_normalWorldOnB});
      } else {
        records.push_back({pairKey(b, a), p.getDistance(), mid, -p.m_normalWorldOnB});
      }
    }
  }
  // Within a pair the smallest distance sorts first: of -0.03 and 0.01, the record at -0.03 is the
  // one the merge reads.
  std::sort(records.begin(), records.end(), [](const CollisionRecord& x, const CollisionRecord& y) {
    return x.key != y.key ? x.key < y.key : x.distance < y.distance;
  });

  // Merge the deepest record of each pair with last step's touching pairs.
  touchingNow.clear();
  size_t r = 0;
  size_t t = 0;
  const btVector3 zero(0, 0, 0);
  while (r < records.size() || t < touching.size()) {
    // A list that has run out offers the largest key, so the other list is drained by the same
    // comparisons.
    const uint64_t recordKey = r < records.size() ? records[r].key : UINT64_MAX;
    const uint64_t oldKey = t < touching.size() ? touching[t] : UINT64_MAX;
    // The old pair has no record left in this step, so it has parted. With old keys 3 and 7 and a
    // record for 7 only, 3 exits and 7 goes on.
    if (oldKey < recordKey) {
      pushEvent(EventKind::CollisionExit, keyFirst(oldKey), keySecond(oldKey), zero, zero);
      pushEvent(EventKind::CollisionExit, keySecond(oldKey), keyFirst(oldKey), zero, zero);
      ++t;
      continue;
    }
    const CollisionRecord& deepest = records[r];
    const bool wasTouching = oldKey == recordKey;
    // A pair that already touches stays so while Bullet reports a point for it, even at a small
    // positive distance; a new pair must reach 0 or less. This gap stops a resting body from
    // sending exit and enter in turn.
    if (wasTouching) {
      touchingNow.push_back(recordKey);
      ++t;
    } else if (deepest.distance <= 0) {
      touchingNow.push_back(recordKey);
      const uint32_t lo = keyFirst(recordKey);
      const uint32_t hi = keySecond(recordKey);
      // The normal points towards self in both events, hence the changed sign in the second.
      pushEvent(EventKind::CollisionEnter, lo, hi, deepest.point, deepest.normal);
      pushEvent(EventKind::CollisionEnter, hi, lo, deepest.point, -deepest.normal);
    }
    while (r < records.size() && records[r].key == recordKey) ++r;
  }
  // touchingNow was filled in key order, so it can serve as the sorted old list of the next step.
  touching.swap(touchingNow);
}

// Box against box and box against plane use the engine's own tests; the other shape pairs go
// through Bullet's contact test.
bool PhysicsWorld::Impl::exactOverlap(uint32_t ai, uint32_t bi) {
  const Collider& a = colliders[ai];
  const Collider& b = colliders[bi];
  const bool aBox = a.built == Built::Box;
  const bool bBox = b.built == Built::Box;
  if (aBox && bBox) return boxesOverlap(boxOf(a), boxOf(b));
  if ((aBox && b.built == Built::Plane) || (bBox && a.built == Built::Plane)) {
    const Collider& box = aBox ? a : b;
    const Collider& plane = aBox ? b : a;
    // The plane's normal is its local y axis, the second column of its rotation.
    return boxBelowPlane(boxOf(box), toRt(plane.world.getOrigin()),
                         toRt(plane.world.getBasis().getColumn(1)));
  }
  AnyPenetration result;
  world.contactPairTest(&objectOf(ai), &objectOf(bi), result);
  return result.hit;
}

// The order of the arguments matters: the first is the trigger, and only its mask is consulted.
// Two triggers that overlap are therefore two separate pairs, each judged by its own mask. Cheap
// tests come first, and a pair that passes them all is noted in overlapsNow.
void PhysicsWorld::Impl::considerPair(uint32_t trigger, uint32_t other) {
  const Collider& t = colliders[trigger];
  const Collider& o = colliders[other];
  if ((t.mask & o.layers) == 0) return;
  // Colliders of one body never trigger each other; the kNone test keeps two colliders without a
  // body from counting as one body.
  if (t.body != kNone && t.body == o.body) return;
  // A plane has no useful bounds, so the box test is skipped for it.
  const bool unbounded = t.kind == ShapeKind::Plane || o.kind == ShapeKind::Plane;
  if (!unbounded && !aabbsOverlap(t, o)) return;
  if (exactOverlap(trigger, other)) overlapsNow.push_back(pairKey(trigger, other));
}

// Refreshes the collider's lists of static neighbours, which stay valid while its bounds remain
// inside the widened box they were searched with and the static set has not changed. The collider
// must belong to a body, whose speed sets the margin.
void PhysicsWorld::Impl::findNearStatics(Collider& c) {
  const bool inside = c.aabbMin.x() >= c.nearMin.x() && c.aabbMin.y() >= c.nearMin.y() &&
                      c.aabbMin.z() >= c.nearMin.z() && c.aabbMax.x() <= c.nearMax.x() &&
                      c.aabbMax.y() <= c.nearMax.y() && c.aabbMax.z() <= c.nearMax.z();
  if (c.nearVersion == staticVersion && inside) return;
  // About ten steps of travel, so that a car at road speed searches every few steps.
  const float speed = bodies[c.body].rb->getLinearVelocity().length();
  // At speed 20 and a step of 0.02 the reach is 0.5 + 4 = 4.5; at speed 30 it would be 6.5 and is
  // held to 5. The reach affects only how often a search runs, since leaving the box always forces
  // a new one.
  const float reach = std::clamp(0.5f + 10.0f * speed * lastDt, 0.5f, 5.0f);
  const btVector3 margin(reach, reach, reach);
  c.nearMin = c.aabbMin - margin;
  c.nearMax = c.aabbMax + margin;
  c.nearVersion = staticVersion;
  const btDbvtVolume volume = btDbvtVolume::FromMM(c.nearMin, c.nearMax);
  c.nearTriggers.clear();
  LeafCollector collectTriggers(&c.nearTriggers);
  if (staticTriggers.m_root) {
    staticTriggers.collideTVNoStackAlloc(staticTriggers.m_root, volume, queryStack,
                                         collectTriggers);
  }
  c.nearSolids.clear();
  LeafCollector collectSolids(&c.nearSolids);
  // Solids matter only to a collider that is itself a trigger; for the others the list stays
  // empty.
  if (c.trigger && staticSolids.m_root) {
    staticSolids.collideTVNoStackAlloc(staticSolids.m_root, volume, queryStack, collectSolids);
  }
}

// Finds the trigger overlaps of this step and compares them with the last. Every pair tested
// includes a moving collider, so two static ones produce no events. Unlike collisions, an overlap
// is reported only with the trigger as self.
void PhysicsWorld::Impl::gatherTriggers() {
  overlapsNow.clear();
  for (uint32_t mi : moving) {
    Collider& m = colliders[mi];
    const bool isTrigger = m.trigger;
    findNearStatics(m);
    for (uint32_t ti : m.nearTriggers) {
      considerPair(ti, mi);
      // When both are triggers the pair is tested again the other way round, so each can report
      // the other.
      if (isTrigger) considerPair(mi, ti);
    }
    // Planes are kept in plain lists outside the neighbour search, so every moving collider is
    // tested against them.
    for (uint32_t pi : staticTriggerPlanes) {
      considerPair(pi, mi);
      if (isTrigger) considerPair(mi, pi);
    }
    if (!isTrigger) continue;
    for (uint32_t si : m.nearSolids) considerPair(mi, si);
    for (uint32_t pi : staticSolidPlanes) considerPair(mi, pi);
    // Moving triggers are few; checking them against every moving collider beats keeping a
    // tree of moving colliders up to date.
    for (uint32_t oi : moving) {
      if (oi != mi) considerPair(mi, oi);
    }
  }
  // The merge below needs ascending keys without repeats; a repeated pair would be reported as
  // entering twice.
  std::sort(overlapsNow.begin(), overlapsNow.end());
  overlapsNow.erase(std::unique(overlapsNow.begin(), overlapsNow.end()), overlapsNow.end());

  const btVector3 zero(0, 0, 0);
  size_t n = 0;
  size_t o = 0;
  while (n < overlapsNow.size() || o < overlaps.size()) {
    const uint64_t nowKey = n < overlapsNow.size() ? overlapsNow[n] : UINT64_MAX;
    const uint64_t oldKey = o < overlaps.size() ? overlaps[o] : UINT64_MAX;
    if (oldKey < nowKey) {
      pushEvent(EventKind::TriggerExit, keyFirst(oldKey), keySecond(oldKey), zero, zero);
      ++o;
      continue;
    }
    // A pair in both lists gets only a stay; a new one gets its enter and its first stay in the
    // same step.
    if (nowKey == oldKey) {
      ++o;
    } else {
      pushEvent(EventKind::TriggerEnter, keyFirst(nowKey), keySecond(nowKey), zero, zero);
    }
    pushEvent(EventKind::TriggerStay, keyFirst(nowKey), keySecond(nowKey), zero, zero);
    ++n;
  }
  // The sorted list becomes the old side of the next step's merge, and the former one is cleared
  // and reused.
  overlaps.swap(overlapsNow);
}

}  // namespace rt::phys
