// Inside of PhysicsWorld, shared by its source files only.
//
// Bullet simulates the solid colliders. Trigger volumes never enter Bullet's world: the game has
// many static volumes and few moving colliders, so each step only the moving colliders are looked
// up in a tree of the static volumes, and static volumes are never re-checked against anything
// static. Bodies keep one Bullet rigid body for their whole life (the vehicle holds on to it);
// a moving body carries its solid colliders as that body's shape, while a static body's solid
// colliders are static Bullet bodies of their own, so that contacts on a mesh name the collider.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/bullet.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/still_scenery_world.h"

namespace rt::phys {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;

inline btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vec3 toRt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat toRt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

inline uint64_t pairKey(uint32_t a, uint32_t b) {
  return (uint64_t{a} << 32) | b;
}
inline uint32_t keyFirst(uint64_t key) {
  return static_cast<uint32_t>(key >> 32);
}
inline uint32_t keySecond(uint64_t key) {
  return static_cast<uint32_t>(key);
}

enum class Placement : uint8_t {
  None,           // not simulated
  StaticSolid,    // own static Bullet body in the dynamics world, leaf in staticSolids
  StaticTrigger,  // leaf in staticTriggers
  MovingSolid,    // part of its body's Bullet shape, listed in moving
  MovingTrigger,  // listed in moving
};

// Which Bullet shape a collider currently has.
enum class Built : uint8_t { None, Box, Plane, Hull, Surface };

struct MeshData {
  std::vector<btVector3> vertices;
  std::vector<uint32_t> indices;  // checked: in range, a multiple of three
};

struct Collider {
  uint32_t generation = 1;
  bool live = false;

  ShapeKind kind = ShapeKind::Box;
  btVector3 half{0.5f, 0.5f, 0.5f};
  std::shared_ptr<const MeshData> mesh;
  btTransform local = btTransform::getIdentity();
  bool identityLocal = true;
  bool trigger = false;
  bool enabled = true;
  uint32_t layers = 1;
  uint32_t mask = kAllLayers;
  float friction = 0.5f;
  uint64_t user = 0;
  uint32_t body = kNone;

  Built built = Built::None;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;  // backs a Surface shape
  // The Bullet body of a static solid collider; for the others a stand-in made when an overlap
  // or ray test needs Bullet's general shape tests (see objectOf).
  std::unique_ptr<btRigidBody> object;
  Placement placement = Placement::None;
  bool shifted = false;  // a static solid moved since it was placed: listed in shiftedSolids
  btDbvtNode* leaf = nullptr;
  btTransform world = btTransform::getIdentity();
  btVector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};

  // Moving colliders remember the static colliders near them: the trees are searched again only
  // when the collider leaves the enlarged box it was searched with, or the static set changed.
  uint64_t nearVersion = 0;  // staticVersion of the search; 0 = none yet
  btVector3 nearMin{0, 0, 0}, nearMax{0, 0, 0};
  std::vector<uint32_t> nearTriggers;
  std::vector<uint32_t> nearSolids;  // searched for moving triggers only
};

struct Body {
  uint32_t generation = 1;
  bool live = false;

  float mass = 1.0f;
  bool kinematic = false;
  bool enabled = true;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool canSleep = true;
  float friction = 0.5f;
  uint8_t lockPosition = 0;
  uint8_t lockRotation = 0;
  uint64_t user = 0;

  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<uint32_t> colliders;        // in the order they were added
  std::vector<uint32_t> childToCollider;  // child index of the Bullet shape -> collider
  bool inWorld = false;
  // Continuous forces and accelerations asked for since the last step, as accelerations.
  btVector3 pendingLinear{0, 0, 0};
  btVector3 pendingAngular{0, 0, 0};
  uint32_t vehicle = kNone;

  bool moving() const { return kinematic || mass > 0; }
  bool dynamic() const { return !kinematic && mass > 0; }
};

struct Vehicle {
  uint32_t generation = 1;
  bool live = false;
  uint32_t body = kNone;
  VehicleDesc desc;
  VehicleInput input;
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  bool inWorld = false;  // the chassis is simulated and dynamic: the car is driven each step
};

struct CollisionRecord {
  uint64_t key;  // (lower collider index, higher)
  float distance;
  btVector3 point;
  btVector3 normal;  // from the higher-index collider towards the lower
};

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  StillSceneryWorld world{&dispatcher, &broadphase, &solver, &config};
  btVector3 gravity{0, -9.81f, 0};

  std::vector<Body> bodies;
  std::vector<uint32_t> freeBodies;
  std::vector<Collider> colliders;
  std::vector<uint32_t> freeColliders;
  std::vector<Vehicle> vehicles;
  std::vector<uint32_t> freeVehicles;

  btDbvt staticTriggers;
  btDbvt staticSolids;
  std::vector<uint32_t> staticTriggerPlanes;
  std::vector<uint32_t> staticSolidPlanes;
  std::vector<uint32_t> moving;  // simulated colliders on moving bodies
  // Static solids moved since they were placed: Bullet's broadphase may keep wider bounds for
  // them than staticSolids does.
  std::vector<uint32_t> shiftedSolids;
  // Leaves inserted one by one make a lopsided tree; counted changes trigger a rebuild.
  int staticTriggerChanges = 0;
  int staticSolidChanges = 0;
  uint64_t staticVersion = 1;  // bumped by every change to the static trees
  float lastDt = 0.02f;
  void tidyStaticTrees();
  btNodeStack queryStack;

  std::vector<uint64_t> overlaps;  // sorted (trigger, other) pairs of the last step
  std::vector<uint64_t> overlapsNow;
  std::vector<uint64_t> touching;  // sorted (lower, higher) solid pairs of the last step
  std::vector<uint64_t> touchingNow;
  std::vector<CollisionRecord> records;
  std::vector<ContactEvent> events;

  // Handles. find* never assert; get* assert on a stale handle and return null in release.
  Body* findBody(BodyId id);
  Collider* findCollider(ColliderId id);
  Vehicle* findVehicle(VehicleId id);
  Body* getBody(BodyId id);
  Collider* getCollider(ColliderId id);
  Vehicle* getVehicle(VehicleId id);
  BodyId bodyId(uint32_t index) const { return {index, bodies[index].generation}; }
  ColliderId colliderId(uint32_t index) const { return {index, colliders[index].generation}; }

  // Structure.
  bool simulated(const Collider& c) const;
  void buildShape(uint32_t ci, bool onMovingBody);
  btRigidBody& objectOf(uint32_t ci);
  void place(uint32_t ci);  // static placements and moving triggers/solids bookkeeping
  void unplace(uint32_t ci);
  void rebuildBody(uint32_t bi);
  void rebuildStandalone(uint32_t ci);
  void syncVehicle(Body& b);
  void dropPairs(uint32_t ci);
  void destroyColliderSlot(uint32_t ci);
  void removeVehicleSlot(uint32_t vi);

  // Poses.
  void updateColliderWorld(Collider& c);
  void setBodyTransform(uint32_t bi, const btTransform& t);

  // Step.
  void step(float dt);
  void integrate(float dt);
  void driveVehicles(float dt);
  void gatherCollisions();
  void gatherTriggers();
  void findNearStatics(Collider& c);
  void considerPair(uint32_t trigger, uint32_t other);
  bool exactOverlap(uint32_t a, uint32_t b);
  void pushEvent(EventKind kind, uint32_t self, uint32_t other, const btVector3& point,
                 const btVector3& normal);
  uint32_t resolveContact(const btCollisionObject* object, int childIndex) const;

  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                                bool hitTriggers);
  // Every object of the dynamics world whose broadphase bounds a world ray from-to can meet, and
  // some more: the static solids near the segment (by staticSolids), the moved ones, the static
  // planes and the moving bodies. For a ray cast object by object (rayByObject).
  // `near` keeps the static solids round the last rays asked with it, for the next ones nearby.
  struct RayNear {
    uint64_t version = 0;  // staticVersion of the search; 0 = none yet
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};
    std::vector<btCollisionObject*> statics;
  };
  void rayCandidates(const btVector3& from, const btVector3& to, RayNear& near,
                     std::vector<btCollisionObject*>& out);
  RayNear rayNear;  // for raycast()
  std::vector<btCollisionObject*> rayScratch;
};

// The bounds test Bullet's world ray puts each broadphase leaf to, on the same numbers.
struct BroadphaseRay {
  btVector3 from, inverse;
  unsigned signs[3];
  btScalar lambdaMax;
  BroadphaseRay(const btVector3& a, const btVector3& b) : from(a) {
    btVector3 dir = b - a;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      signs[i] = inverse[i] < btScalar(0);
    }
    lambdaMax = dir.dot(b - a);
  }
  bool meets(const btCollisionObject& object) {
    const auto* proxy = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
    if (!proxy || !proxy->leaf) return false;
    const btVector3 none(0, 0, 0);
    const btVector3 bounds[2] = {proxy->leaf->volume.Mins() - none,
                                 proxy->leaf->volume.Maxs() - none};
    btScalar tmin = 1, lambdaMin = 0;
    return btRayAabb2(from, inverse, signs, bounds, tmin, lambdaMin, lambdaMax);
  }
};

// world.rayTest(from, to, ray) without its walk through the whole broadphase. Of the objects whose
// leaves the ray meets, Bullet's ray keeps the nearest hit, each object's hit found by the same
// test on its own; so the nearest over a short list that holds all of those objects, put to the
// same bounds test, is the same hit to the bit. Only a tie for nearest is settled by the order
// Bullet's broadphase meets the objects in: then false, and the caller casts the world's ray.
// `make` gives a fresh callback of the caller's kind; `keep` takes the nearest hit so far.
template <class Make, class Keep>
bool rayByObject(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to,
                 PhysicsWorld::Impl::RayNear& near, std::vector<btCollisionObject*>& candidates,
                 Make make, Keep keep) {
  w.rayCandidates(from, to, near, candidates);
  BroadphaseRay bounds(from, to);
  const btTransform fromTf(btQuaternion::getIdentity(), from);
  const btTransform toTf(btQuaternion::getIdentity(), to);
  bool found = false;
  btScalar nearest = 1;
  for (btCollisionObject* object : candidates) {
    auto one = make();
    if (!bounds.meets(*object) || !one.needsCollision(object->getBroadphaseHandle())) continue;
    btCollisionWorld::rayTestSingle(fromTf, toTf, object, object->getCollisionShape(),
                                    object->getWorldTransform(), one);
    if (!one.hasHit()) continue;
    if (found && one.m_closestHitFraction == nearest) return false;
    if (!found || one.m_closestHitFraction < nearest) {
      found = true;
      nearest = one.m_closestHitFraction;
      keep(one);
    }
  }
  return true;
}

}  // namespace rt::phys
