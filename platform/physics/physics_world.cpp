/*
 * Keeps bodies, colliders and vehicles in reusable slots behind generation-checked handles and
 * mirrors them into a Bullet world. A moving body is one Bullet body whose shape combines its
 * solid colliders, while each solid collider on a static body, or on none, is a Bullet object of
 * its own. Structural changes run through rebuildBody() or rebuildStandalone(), which unplace
 * colliders, choose shapes, compute bounds and place them again; pose changes run through
 * updateColliderWorld(). step() applies forces and drag, lets Bullet solve, refreshes moving
 * colliders, then gathers and sorts the events. Public methods check handles and numbers before
 * they touch this state.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/physics/world_impl.h"

namespace rt::phys {

namespace {

// Messages are cut to 255 characters, since vsnprintf never writes past the buffer and always ends
// it with a zero.
void logBad(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log::error(std::string("physics: ") + text);
}

bool finite(float v) {
  return std::isfinite(v);
}
// One NaN or infinite component rejects the whole vector, because Bullet would spread it into
// poses and bounds.
bool finite(Vec3 v) {
  return finite(v.x) && finite(v.y) && finite(v.z);
}

// Rotations from scene data may be slightly off unit length; only unusable ones are reported.
btQuaternion cleanRotation(Quat q, const char* what) {
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Testing the length covers all four components: a NaN or infinity in any of them, or squares
  // that overflow, makes the length non-finite. The lower bound keeps the division below away from
  // zero.
  if (!finite(len) || len < 1e-6f) {
    logBad("%s: unusable rotation (%g, %g, %g, %g), using identity", what, q.x, q.y, q.z, q.w);
    return btQuaternion::getIdentity();
  }
  // Any other length is scaled out, so (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1).
  return btQuaternion(q.x / len, q.y / len, q.z / len, q.w / len);
}

// Turns a lock mask into a multiplier for each axis, 0 where locked and 1 where free: kAxisY alone
// gives (1, 0, 1). Multiplying a velocity by it removes the locked part.
btVector3 lockFactor(uint8_t lockedAxes) {
  return {lockedAxes & kAxisX ? 0.0f : 1.0f, lockedAxes & kAxisY ? 0.0f : 1.0f,
          lockedAxes & kAxisZ ? 0.0f : 1.0f};
}

constexpr float kMinHalfExtent = 0.001f;
// Bullet's default collision margin, kept inside boxes; thin boxes get a thinner one.
constexpr float kBoxMargin = 0.04f;
// Bullet adds a hull's margin outside its points, unlike a box's, so this is also how far a mesh
// hull swells.
constexpr float kHullMargin = 0.01f;

// Bullet pre-touches its pools whole (4,096 of each by default, about 4 MB of a world's 5);
// past the pool it allocates from the heap, so smaller pools only cost speed in unusually busy
// scenes.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

// Copies the mesh and keeps the triangles whose three indices are in range and point at finite
// vertices. The result is never null: a mesh with nothing usable comes back with an empty index
// list, which buildShape() turns into Built::None.
std::shared_ptr<const MeshData> checkMesh(const ColliderDesc& desc) {
  auto mesh = std::make_shared<MeshData>();
  size_t badVertices = 0;
  std::vector<bool> usable(desc.vertices.size(), true);
  mesh->vertices.reserve(desc.vertices.size());
  for (size_t i = 0; i < desc.vertices.size(); ++i) {
    Vec3 v = desc.vertices[i];
    if (!finite(v)) {
      usable[i] = false;
      ++badVertices;
    }
    // A bad vertex keeps its place as a dummy at the origin so that later indices still match. The
    // triangles that use it are dropped below, so the dummy never reaches a shape.
    mesh->vertices.push_back(usable[i] ? toBt(v) : btVector3(0, 0, 0));
  }
  // Rounds down to whole triangles: 10 indices give 9, and the last one is ignored.
  const size_t whole = desc.indices.size() / 3 * 3;
  if (whole != desc.indices.size()) {
    logBad("mesh collider: %zu indices is not a whole number of triangles, ignoring the last %zu",
           desc.indices.size(), desc.indices.size() - whole);
  }
  size_t dropped = 0;
  for (size_t t = 0; t < whole; t += 3) {
    bool ok = true;
    for (size_t k = 0; k < 3; ++k) {
      uint32_t index = desc.indices[t + k];
      // The range check has to come before usable[index], which would otherwise be read out of
      // bounds. Once ok is false it stays false for the rest of the triangle.
      ok = ok && index < desc.vertices.size() && usable[index];
    }
    if (!ok) {
      ++dropped;
      continue;
    }
    mesh->indices.insert(mesh->indices.end(), desc.indices.begin() + static_cast<long>(t),
                         desc.indices.begin() + static_cast<long>(t + 3));
  }
  if (badVertices > 0) logBad("mesh collider: %zu vertices are not finite", badVertices);
  if (dropped > 0) {
    logBad("mesh collider: dropped %zu of %zu triangles (index out of range or bad vertex)",
           dropped, whole / 3);
  }
  if (mesh->indices.empty()) {
    logBad(
        "mesh collider: no usable triangles (%zu vertices, %zu indices), it collides with nothing",
        desc.vertices.size(), desc.indices.size());
  }
  return mesh;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl: handles

PhysicsWorld::Impl::Impl() : config(poolSizes()) {
  world.setGravity(btVector3(0, 0, 0));  // gravity is applied by integrate()
  // Static bodies never move on their own; their bounds are refreshed when they are moved.
  world.setForceUpdateAllAabbs(false);
  // Each time a body comes to rest Bullet moves it to its tree of still objects and then
  // re-balances 1% of that tree every step for a hundred steps: with 100,000 solid props, a
  // thousand leaves a step each time the car stops. One leaf a step costs the same in any town;
  // the tree is only balanced more slowly, which the moving bodies' searches do not notice.
  broadphase.m_fupdates = 0;
}

// Takes the objects out of the Bullet world before the members are destroyed, so that the world's
// own teardown does not meet bodies that are already gone. It walks backwards because Bullet fills
// a removed object's place with the last one.
PhysicsWorld::Impl::~Impl() {
  btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (int i = objects.size() - 1; i >= 0; --i) world.removeCollisionObject(objects[i]);
}

// Resolves a handle, or returns null. Destroying a body raises its slot's generation, so a handle
// made for generation 1 of slot 3 no longer matches once that slot is at generation 2, even when a
// new body lives there.
Body* PhysicsWorld::Impl::findBody(BodyId id) {
  if (id.index >= bodies.size()) return nullptr;
  Body& b = bodies[id.index];
  return b.live && b.generation == id.generation ? &b : nullptr;
}

// The pointer leads into the colliders array, so it must not be held across addCollider(), which
// may grow the array and move its elements.
Collider* PhysicsWorld::Impl::findCollider(ColliderId id) {
  if (id.index >= colliders.size()) return nullptr;
  Collider& c = colliders[id.index];
  return c.live && c.generation == id.generation ? &c : nullptr;
}

Vehicle* PhysicsWorld::Impl::findVehicle(VehicleId id) {
  if (id.index >= vehicles.size()) return nullptr;
  Vehicle& v = vehicles[id.index];
  return v.live && v.generation == id.generation ? &v : nullptr;
}

// For callers that expect a live handle: a stale one asserts. With asserts compiled out it comes
// back as null, which is why the public methods still test the result and then do nothing or
// return a default.
Body* PhysicsWorld::Impl::getBody(BodyId id) {
  Body* b = findBody(id);
  assert(b && "stale or empty body handle");
  return b;
}

Collider* PhysicsWorld::Impl::getCollider(ColliderId id) {
  Collider* c = findCollider(id);
  assert(c && "stale or empty collider handle");
  return c;
}

Vehicle* PhysicsWorld::Impl::getVehicle(VehicleId id) {
  Vehicle* v = findVehicle(id);
  assert(v && "stale or empty vehicle handle");
  return v;
}

// ---------------------------------------------------------------------------------------------
// Impl: structure

bool PhysicsWorld::Impl::simulated(const Collider& c) const {
  // Decides whether a collider takes part at all. One without a body depends on its own flags
  // alone; one on a body also needs the body to be enabled.
  if (!c.live || !c.enabled) return false;
  if (c.body == kNone) return true;
  const Body& b = bodies[c.body];
  if (!b.enabled) return false;
  // Bullet's plane shape is meant for static objects, so a plane on a moving body is left out. It
  // comes back when a rebuild finds the body static.
  return !(c.kind == ShapeKind::Plane && b.moving());
}

// Gives the collider the Bullet shape its present role needs and keeps the old one if that already
// fits. Boxes and planes have one form, but a mesh changes with its role: turning a static body
// dynamic replaces a triangle surface by a convex hull.
void PhysicsWorld::Impl::buildShape(uint32_t ci, bool onMovingBody) {
  Collider& c = colliders[ci];
  Built wanted = Built::Box;
  if (c.kind == ShapeKind::Plane) wanted = Built::Plane;
  if (c.kind == ShapeKind::Mesh) {
    // A triangle surface is hollow and Bullet supports it for unmoving objects, so moving bodies
    // and triggers get a convex hull instead. The hull fills in any hollows of the mesh.
    wanted = c.mesh->indices.empty()       ? Built::None
             : (onMovingBody || c.trigger) ? Built::Hull
                                           : Built::Surface;
  }
  // Built::None has no shape by design, so a null shape counts as up to date there and nowhere
  // else.
  if (c.built == wanted && (c.shape || wanted == Built::None)) return;

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;
  switch (wanted) {
    case Built::None:
      break;
    case Built::Box: {
      auto box = std::make_unique<btBoxShape>(c.half);
      float thinnest = std::min({c.half.x(), c.half.y(), c.half.z()});
      // The margin lies inside the box, so it must stay below the thinnest half extent. Half
      // extents (1, 0.02, 1) get a margin of 0.01, because 0.04 would be more than the box has.
      box->setMargin(std::min(kBoxMargin, thinnest * 0.5f));
      shape = std::move(box);
      break;
    }
    case Built::Plane:
      // The plane passes through the collider's own origin with local Y as its normal; the
      // collider's pose moves and tilts it.
      shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
      break;
    case Built::Hull: {
      auto hull = std::make_unique<btConvexHullShape>();
      // Points are taken through the indices, so vertices used by no kept triangle stay out of the
      // hull. Passing false puts off the bounds until recalcLocalAabb(), instead of recomputing
      // them for each point.
      for (uint32_t index : c.mesh->indices) hull->addPoint(c.mesh->vertices[index], false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      hull->setMargin(kHullMargin);
      shape = std::move(hull);
      break;
    }
    case Built::Surface: {
      triangles = std::make_unique<btTriangleMesh>();
      const auto& m = *c.mesh;
      for (size_t t = 0; t < m.indices.size(); t += 3) {
        triangles->addTriangle(m.vertices[m.indices[t]], m.vertices[m.indices[t + 1]],
                               m.vertices[m.indices[t + 2]]);
      }
      // The shape refers to the triangle data without copying it, so `triangles` has to live as
      // long as the shape does.
      shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
      break;
    }
  }
  // The object is pointed at the new shape before the old one is freed below.
  if (c.object) c.object->setCollisionShape(shape.get());
  // The old shape may still be a child of the body's previous compound; that compound is only
  // torn down, never used again, so dropping the shape here is safe.
  c.shape = std::move(shape);
  // Replaced after the shape, so that an old surface is gone before the triangles it refers to.
  c.triangles = std::move(triangles);
  c.built = wanted;
}

// Creates the collider's own Bullet object on first use and keeps it for later placements. Mass 0
// makes it static. buildShape() must have produced a shape first.
btRigidBody& PhysicsWorld::Impl::objectOf(uint32_t ci) {
  Collider& c = colliders[ci];
  assert(c.shape && "a collider without a shape has no Bullet object");
  if (!c.object) {
    c.object = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, c.shape.get()));
    // The user indices tell what a Bullet object stands for: here the first is the collider and
    // the second is -1. createBody() does the reverse, with -1 first and the body's index second.
    c.object->setUserIndex(static_cast<int>(ci));
    c.object->setUserIndex2(-1);
    c.object->setWorldTransform(c.world);
  }
  return *c.object;
}

// Files a collider under one placement, according to whether it moves, whether it is a trigger and
// whether it is a plane. It must be unplaced, and its shape and bounds must be current, because
// the tree leaf is made from those bounds.
void PhysicsWorld::Impl::place(uint32_t ci) {
  Collider& c = colliders[ci];
  const bool onMoving = c.body != kNone && bodies[c.body].moving();
  if (onMoving) {
    c.placement = c.trigger ? Placement::MovingTrigger : Placement::MovingSolid;
    // Moving colliders get no tree leaf; step() refreshes each one in this list after Bullet has
    // moved the bodies. The solid ones reach Bullet through the body's combined shape, not as
    // objects of their own.
    moving.push_back(ci);
    return;
  }
  const bool plane = c.kind == ShapeKind::Plane;
  const btDbvtVolume volume = btDbvtVolume::FromMM(c.aabbMin, c.aabbMax);
  if (c.trigger) {
    c.placement = Placement::StaticTrigger;
    // Planes have no finite bounds to store in a tree, so they go into a plain list.
    if (plane) {
      staticTriggerPlanes.push_back(ci);
    } else {
      // The leaf's data pointer carries the collider index itself, not an address.
      c.leaf = staticTriggers.insert(volume, reinterpret_cast<void*>(uintptr_t{ci}));
      ++staticTriggerChanges;
      ++staticVersion;
    }
    return;
  }
  c.placement = Placement::StaticSolid;
  objectOf(ci);
  c.object->setWorldTransform(c.world);
  c.object->setInterpolationWorldTransform(c.world);
  // On a body the body's friction wins; the collider's own value counts only when it stands alone.
  c.object->setFriction(c.body == kNone ? c.friction : bodies[c.body].friction);
  world.addRigidBody(c.object.get());
  // Marked as resting, Bullet leaves its bounds alone each step (they are refreshed when it is
  // moved); nothing wakes a static body, and resting bodies on it keep their contacts.
  c.object->forceActivationState(ISLAND_SLEEPING);
  if (plane) {
    staticSolidPlanes.push_back(ci);
  } else {
    c.leaf = staticSolids.insert(volume, reinterpret_cast<void*>(uintptr_t{ci}));
    ++staticSolidChanges;
    ++staticVersion;
  }
}

// Undoes place() from the recorded placement, not from the present flags, so callers may already
// have changed the mass, kinematic or enabled state. On an unplaced collider the switch does
// nothing.
void PhysicsWorld::Impl::unplace(uint32_t ci) {
  Collider& c = colliders[ci];
  auto eraseFrom = [ci](std::vector<uint32_t>& list) {
    list.erase(std::remove(list.begin(), list.end(), ci), list.end());
  };
  switch (c.placement) {
    case Placement::None:
      break;
    case Placement::StaticSolid:
      world.removeRigidBody(c.object.get());
      // A leaf means the collider sits in the tree; planes were given none and are in the list.
      if (c.leaf) {
        staticSolids.remove(c.leaf);
        ++staticSolidChanges;
        ++staticVersion;
      } else {
        eraseFrom(staticSolidPlanes);
      }
      break;
    case Placement::StaticTrigger:
      if (c.leaf) {
        staticTriggers.remove(c.leaf);
        ++staticTriggerChanges;
        ++staticVersion;
      } else {
        eraseFrom(staticTriggerPlanes);
      }
      break;
    case Placement::MovingSolid:
    case Placement::MovingTrigger:
      eraseFrom(moving);
      break;
  }
  if (c.shifted) {
    eraseFrom(shiftedSolids);
    c.shifted = false;
  }
  c.leaf = nullptr;
  c.placement = Placement::None;
  c.nearVersion = 0;
}

// Rebuilds the Bullet side of a body from nothing, which is why one method serves changes of mass,
// colliders, triggers and enabled state. The Bullet body object itself is kept, so its pose
// survives, and so does the velocity of a body that is dynamic afterwards.
void PhysicsWorld::Impl::rebuildBody(uint32_t bi) {
  Body& b = bodies[bi];
  btRigidBody* rb = b.rb.get();
  // The body has to be out of the world while its mass and flags change, because Bullet sorts it
  // as static or not when it is added.
  if (b.inWorld) {
    world.removeRigidBody(rb);
    b.inWorld = false;
  }
  for (uint32_t ci : b.colliders) unplace(ci);

  const bool movingBody = b.moving();
  std::vector<uint32_t> solids;
  for (uint32_t ci : b.colliders) {
    Collider& c = colliders[ci];
    if (!simulated(c)) continue;
    // The order matters: a mesh's bounds come from its shape, and place() puts those bounds in the
    // tree. A mesh without usable triangles has no shape and stays unplaced.
    buildShape(ci, movingBody);
    if (!c.shape) continue;
    updateColliderWorld(c);
    place(ci);
    if (movingBody && !c.trigger) solids.push_back(ci);
  }

  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(solids.size()));
  btCollisionShape* shape = compound.get();
  // A lone solid with no offset is used directly, which spares Bullet the compound layer. With an
  // offset, or with several solids, each becomes a child with its local pose. With no solids the
  // compound stays empty.
  if (solids.size() == 1 && colliders[solids[0]].identityLocal) {
    shape = colliders[solids[0]].shape.get();
  } else {
    for (uint32_t ci : solids)
      compound->addChildShape(colliders[ci].local, colliders[ci].shape.get());
  }
  rb->setCollisionShape(shape);
  // The previous compound is freed here, once the Bullet body no longer points at it.
  b.compound = std::move(compound);
  // Holds the solids in the order in which they became children, so child n of the compound is
  // collider childToCollider[n].
  b.childToCollider = std::move(solids);

  int flags = rb->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.dynamic()) {
    // Stands in when there are no solids to derive inertia from. A unit cube has mass / 12 * (1 +
    // 1), so a mass of 12 gives 2 about each axis.
    btVector3 inertia(b.mass / 6.0f, b.mass / 6.0f, b.mass / 6.0f);  // a unit cube's
    if (!b.childToCollider.empty()) shape->calculateLocalInertia(b.mass, inertia);
    rb->setMassProps(b.mass, inertia);
  } else {
    rb->setMassProps(0.0f, btVector3(0, 0, 0));
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    flags |=
        b.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  }
  // Set after setMassProps(), which changes the static flag by itself: mass 0 marks the body
  // static, and a kinematic body must not keep that mark.
  rb->setCollisionFlags(flags);
  // Brings the world-space inverse inertia up to date at once, since addTorque() may read it
  // before the next step.
  rb->updateInertiaTensor();
  rb->setLinearFactor(lockFactor(b.lockPosition));
  rb->setAngularFactor(lockFactor(b.lockRotation));
  rb->setFriction(b.friction);
  // Forced, because Bullet's plain setter will not leave DISABLE_DEACTIVATION once it is set.
  rb->forceActivationState(b.canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  rb->setDeactivationTime(0);
  // A static body never enters the world itself; place() has added its solid colliders as separate
  // objects.
  if (movingBody && b.enabled) {
    world.addRigidBody(rb);
    b.inWorld = true;
  }
  // Colliders that ended up out of the simulation lose their remembered pairs. Those placed again
  // keep theirs, so a mere change of mass does not make lasting contacts look new.
  for (uint32_t ci : b.colliders) {
    if (colliders[ci].placement == Placement::None) dropPairs(ci);
  }
  syncVehicle(b);
}

// The counterpart of rebuildBody() for a collider without a body. Such a collider never moves by
// itself, so a solid mesh gets its triangle surface.
void PhysicsWorld::Impl::rebuildStandalone(uint32_t ci) {
  unplace(ci);
  Collider& c = colliders[ci];
  if (simulated(c)) {
    buildShape(ci, false);
    if (c.shape) {
      updateColliderWorld(c);
      place(ci);
    }
  }
  if (c.placement == Placement::None) dropPairs(ci);
}

// Forgets the pairs that have this collider on either side. Keys hold slot indices without
// generations, so a pair left behind would pass to the next collider in the slot. No event is
// added for the dropped pairs.
void PhysicsWorld::Impl::dropPairs(uint32_t ci) {
  auto involves = [ci](uint64_t key) { return keyFirst(key) == ci || keySecond(key) == ci; };
  std::erase_if(overlaps, involves);
  std::erase_if(touching, involves);
}

// Resets the slot, which frees its shape and Bullet object, and makes old handles stale. The
// collider must be unplaced and its pairs dropped beforehand. When the generation wraps round it
// skips 0 and continues at 1.
void PhysicsWorld::Impl::destroyColliderSlot(uint32_t ci) {
  Collider& c = colliders[ci];
  const uint32_t next = c.generation + 1;
  c = Collider{};
  c.generation = next == 0 ? 1 : next;
  freeColliders.push_back(ci);
}

// ---------------------------------------------------------------------------------------------
// Impl: poses

void PhysicsWorld::Impl::updateColliderWorld(Collider& c) {
  if (c.body == kNone) {
    c.world = c.local;
  } else {
    const btTransform& bodyTf = bodies[c.body].rb->getWorldTransform();
    // With no local offset the body's pose is copied as it is, which saves a multiplication and
    // its rounding.
    c.world = c.identityLocal ? bodyTf : bodyTf * c.local;
  }
  if (c.object) c.object->setWorldTransform(c.world);
  if (c.kind == ShapeKind::Plane) return;  // unbounded: kept out of the trees
  if (c.kind == ShapeKind::Box) {
    const btMatrix3x3& basis = c.world.getBasis();
    // Each row of the absolute rotation matrix, dotted with the half extents, gives the reach
    // along one world axis. Half extents (2, 1, 1) turned 45 degrees about Y reach 0.707 * 2 +
    // 0.707 * 1, about 2.12, along both X and Z.
    const btVector3 extent(basis[0].absolute().dot(c.half), basis[1].absolute().dot(c.half),
                           basis[2].absolute().dot(c.half));
    c.aabbMin = c.world.getOrigin() - extent;
    c.aabbMax = c.world.getOrigin() + extent;
  } else if (c.shape) {
    c.shape->getAabb(c.world, c.aabbMin, c.aabbMax);
  }
  // Applies to colliders that are moved while placed. During a rebuild unplace() has cleared the
  // leaf, and place() inserts a new one afterwards.
  if (c.leaf) {
    btDbvtVolume volume = btDbvtVolume::FromMM(c.aabbMin, c.aabbMax);
    if (c.placement == Placement::StaticTrigger) {
      staticTriggers.update(c.leaf, volume);
      ++staticTriggerChanges;
      ++staticVersion;
    } else {
      staticSolids.update(c.leaf, volume);
      ++staticSolidChanges;
      ++staticVersion;
    }
  }
  // Bullet does not refresh a resting static object, so its bounds are updated by hand after a
  // move. Setting the interpolation pose too keeps the jump from being read as a velocity.
  if (c.placement == Placement::StaticSolid) {
    c.object->setInterpolationWorldTransform(c.world);
    world.updateSingleAabb(c.object.get());
    // The flag keeps a solid that moves several times from being listed twice.
    if (!c.shifted) {
      c.shifted = true;
      // The index comes from the element's address, so `c` must be an element of `colliders`,
      // never a copy.
      shiftedSolids.push_back(static_cast<uint32_t>(&c - colliders.data()));
    }
  }
}

// Moves a body at once, without sweeping through the space between, and takes its placed colliders
// along.
void PhysicsWorld::Impl::setBodyTransform(uint32_t bi, const btTransform& t) {
  Body& b = bodies[bi];
  b.rb->setWorldTransform(t);
  // Left alone for a kinematic body, Bullet reads the move as its velocity over the next step.
  if (!b.kinematic) b.rb->setInterpolationWorldTransform(t);
  if (b.inWorld) {
    // A body at rest has to wake, or it could hang where it was put with nothing beneath it.
    b.rb->activate(true);
    world.updateSingleAabb(b.rb.get());
  }
  for (uint32_t ci : b.colliders) {
    // Unplaced colliders are skipped; a rebuild computes their pose before it places them.
    if (colliders[ci].placement != Placement::None) updateColliderWorld(colliders[ci]);
  }
}

// ---------------------------------------------------------------------------------------------
// Impl: step

void PhysicsWorld::Impl::step(float dt) {
  // Clearing first means events() describes the latest step alone. The order below matters:
  // velocities are set before Bullet solves contacts, and events are gathered after colliders have
  // followed their bodies.
  events.clear();
  lastDt = dt;
  integrate(dt);
  driveVehicles(dt);
  // Zero substeps selects Bullet's variable time step: one step of length dt, with no time carried
  // over to the next call.
  world.stepSimulation(dt, 0, dt);
  for (uint32_t ci : moving) updateColliderWorld(colliders[ci]);
  tidyStaticTrees();
  gatherCollisions();
  gatherTriggers();
  // Sorting by kind and then by slot index makes the event order independent of the order in which
  // pairs were found.
  std::sort(events.begin(), events.end(), [](const ContactEvent& a, const ContactEvent& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.self.index != b.self.index) return a.self.index < b.self.index;
    return a.other.index < b.other.index;
  });
}

void PhysicsWorld::Impl::tidyStaticTrees() {
  auto tidy = [](btDbvt& tree, int& changes) {
    if (changes == 0) return;
    // A level being loaded rebuilds the tree whole; a few moved leaves only get rebalanced.
    // Bullet finishes the top-down build by a bottom-up pass whose cost is cubic in its
    // threshold: 4 keeps a 4,000-volume rebuild near 2 ms instead of 100.
    if (changes * 4 >= tree.m_leaves) {
      // Taken once a quarter of the leaves have changed: in a tree of 100, 25 changes rebuild it
      // and 24 lead to 24 rebalancing passes.
      tree.optimizeTopDown(4);
    } else {
      tree.optimizeIncremental(changes);
    }
    changes = 0;
  };
  tidy(staticTriggers, staticTriggerChanges);
  tidy(staticSolids, staticSolidChanges);
}

// Applies gravity, gathered forces and drag to velocities before Bullet's step; Bullet's own
// gravity is zero, so nothing is counted twice.
void PhysicsWorld::Impl::integrate(float dt) {
  for (Body& b : bodies) {
    if (!b.live || !b.inWorld || !b.dynamic()) continue;
    btRigidBody* rb = b.rb.get();
    // Sleeping bodies get no gravity, which would otherwise build up speed while they rest, and
    // anything still pending is discarded.
    if (!rb->isActive()) {
      b.pendingLinear.setZero();
      b.pendingAngular.setZero();
      continue;
    }
    btVector3 accel = b.pendingLinear;
    if (b.useGravity) accel += gravity;
    // Acceleration comes first, then drag scales the sum: speed 10 with drag 0.5 and dt 0.02
    // becomes 10 * 0.99 = 9.9. A drag of 60 would give a factor of -0.2, and the clamp to 0 stops
    // the body instead of reversing it.
    btVector3 v = (rb->getLinearVelocity() + accel * dt) * std::max(0.0f, 1.0f - b.drag * dt);
    btVector3 w = (rb->getAngularVelocity() + b.pendingAngular * dt) *
                  std::max(0.0f, 1.0f - b.angularDrag * dt);
    rb->setLinearVelocity(v * rb->getLinearFactor());
    rb->setAngularVelocity(w * rb->getAngularFactor());
    // Gathered forces last for one step; a lasting push has to be added again before each step.
    b.pendingLinear.setZero();
    b.pendingAngular.setZero();
  }
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl type to destroy it.
PhysicsWorld::~PhysicsWorld() = default;

// Takes effect at the next step for bodies that are awake; sleeping ones are not woken.
void PhysicsWorld::setGravity(Vec3 g) {
  if (!finite(g)) {
    logBad("gravity (%g, %g, %g) is not finite, ignored", g.x, g.y, g.z);
    return;
  }
  impl_->gravity = toBt(g);
}

Vec3 PhysicsWorld::gravity() const {
  return toRt(impl_->gravity);
}

// Creates a body in a freed slot if there is one, otherwise in a new slot. Unusable numbers are
// replaced by working values and logged, so the caller always gets a live handle.
BodyId PhysicsWorld::createBody(const BodyDesc& desc) {
  Impl& w = *impl_;
  uint32_t bi;
  if (!w.freeBodies.empty()) {
    bi = w.freeBodies.back();
    w.freeBodies.pop_back();
  } else {
    bi = static_cast<uint32_t>(w.bodies.size());
    w.bodies.emplace_back();
  }
  Body& b = w.bodies[bi];
  b.live = true;
  b.mass = desc.mass;
  if (!finite(desc.mass) || desc.mass < 0) {
    logBad("body: mass %g is unusable, using 1", desc.mass);
    b.mass = 1.0f;
  }
  b.kinematic = desc.kinematic;
  b.drag = finite(desc.drag) && desc.drag >= 0 ? desc.drag : 0.0f;
  b.angularDrag = finite(desc.angularDrag) && desc.angularDrag >= 0 ? desc.angularDrag : 0.05f;
  // Compares with the description to see whether a value was replaced. This catches NaN as well,
  // since NaN is unequal to everything.
  if (b.drag != desc.drag || b.angularDrag != desc.angularDrag) {
    logBad("body: drag %g / angular drag %g unusable, using %g / %g", desc.drag, desc.angularDrag,
           b.drag, b.angularDrag);
  }
  b.useGravity = desc.useGravity;
  b.canSleep = desc.canSleep;
  b.friction = finite(desc.friction) && desc.friction >= 0 ? desc.friction : 0.5f;
  if (b.friction != desc.friction) logBad("body: friction %g unusable, using 0.5", desc.friction);
  b.lockPosition = desc.lockPosition & kAxisAll;
  b.lockRotation = desc.lockRotation & kAxisAll;
  b.user = desc.user;

  Vec3 position = desc.position;
  if (!finite(position)) {
    logBad("body: position (%g, %g, %g) is not finite, using the origin", position.x, position.y,
           position.z);
    position = {};
  }
  btTransform t(cleanRotation(desc.rotation, "body"), toBt(position));
  // The Bullet body starts with mass 0 and an empty shape; rebuildBody() then sets mass, flags,
  // locks and friction.
  b.compound = std::make_unique<btCompoundShape>(false, 0);
  b.rb = std::make_unique<btRigidBody>(
      btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, b.compound.get()));
  b.rb->setUserIndex(-1);
  b.rb->setUserIndex2(static_cast<int>(bi));
  b.rb->setWorldTransform(t);
  b.rb->setInterpolationWorldTransform(t);
  w.rebuildBody(bi);
  // Velocities follow rebuildBody() because it installs the lock factors used here. A non-finite
  // velocity leaves the body at rest.
  if (b.dynamic()) {
    if (finite(desc.velocity)) {
      b.rb->setLinearVelocity(toBt(desc.velocity) * b.rb->getLinearFactor());
    }
    if (finite(desc.angularVelocity)) {
      b.rb->setAngularVelocity(toBt(desc.angularVelocity) * b.rb->getAngularFactor());
    }
  }
  return w.bodyId(bi);
}

// Destroys the body together with its colliders and any vehicle on it. Colliders leave the world
// and the trees while their slots still hold the data needed for that.
void PhysicsWorld::destroyBody(BodyId id) {
  Impl& w = *impl_;
  Body* b = w.getBody(id);
  if (!b) return;
  if (b->vehicle != kNone) w.removeVehicleSlot(b->vehicle);
  if (b->inWorld) w.world.removeRigidBody(b->rb.get());
  b->inWorld = false;
  for (uint32_t ci : b->colliders) {
    w.unplace(ci);
    w.dropPairs(ci);
  }
  // The Bullet body goes before the colliders whose shapes it may still point at.
  b->rb.reset();
  b->compound.reset();
  for (uint32_t ci : b->colliders) w.destroyColliderSlot(ci);
  const uint32_t next = b->generation + 1;
  *b = Body{};
  b->generation = next == 0 ? 1 : next;
  w.freeBodies.push_back(id.index);
}

// Unlike the other queries this does not assert, so it is the way to ask about a handle that may
// be stale.
bool PhysicsWorld::alive(BodyId body) const {
  return impl_->findBody(body) != nullptr;
}

// Disabling takes the body and its colliders out of the simulation and drops their pairs, but
// keeps its Bullet body, so its pose is still there when it is enabled again.
void PhysicsWorld::setBodyEnabled(BodyId id, bool enabled) {
  Body* b = impl_->getBody(id);
  if (!b || b->enabled == enabled) return;
  b->enabled = enabled;
  impl_->rebuildBody(id.index);
}

bool PhysicsWorld::bodyEnabled(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b && b->enabled;
}

void PhysicsWorld::setPosition(BodyId id, Vec3 position) {
  Body* b = impl_->getBody(id);
  if (!b) return;
  if (!finite(position)) {
    logBad("setPosition (%g, %g, %g) is not finite, ignored", position.x, position.y, position.z);
    return;
  }
  btTransform t = b->rb->getWorldTransform();
  t.setOrigin(toBt(position));
  impl_->setBodyTransform(id.index, t);
}

Vec3 PhysicsWorld::position(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b ? toRt(b->rb->getWorldTransform().getOrigin()) : Vec3{};
}

// An unusable rotation resets the body to identity, whereas setPosition() ignores a bad position
// and keeps the old one.
void PhysicsWorld::setRotation(BodyId id, Quat rotation) {
  Body* b = impl_->getBody(id);
  if (!b) return;
  btTransform t = b->rb->getWorldTransform();
  t.setRotation(cleanRotation(rotation, "setRotation"));
  impl_->setBodyTransform(id.index, t);
}

Quat PhysicsWorld::rotation(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b ? toRt(b->rb->getWorldTransform().getRotation()) : Quat{};
}

// Has no effect on static and kinematic bodies. Locked axes are zeroed here, so velocity() may
// return less than was set.
void PhysicsWorld::setVelocity(BodyId id, Vec3 velocity) {
  Body* b = impl_->getBody(id);
  if (!b || !b->dynamic()) return;
  if (!finite(velocity)) {
    logBad("setVelocity (%g, %g, %g) is not finite, ignored", velocity.x, velocity.y, velocity.z);
    return;
  }
  b->rb->setLinearVelocity(toBt(velocity) * b->rb->getLinearFactor());
  if (b->inWorld) b->rb->activate(true);
}

Vec3 PhysicsWorld::velocity(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b ? toRt(b->rb->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 w) {
  Body* b = impl_->getBody(id);
  if (!b || !b->dynamic()) return;
  if (!finite(w)) {
    logBad("setAngularVelocity (%g, %g, %g) is not finite, ignored", w.x, w.y, w.z);
    return;
  }
  b->rb->setAngularVelocity(toBt(w) * b->rb->getAngularFactor());
  if (b->inWorld) b->rb->activate(true);
}

Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b ? toRt(b->rb->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  Body* b = impl_->getBody(id);
  if (!b) return;
  if (!finite(mass) || mass < 0) {
    logBad("setMass %g is unusable, ignored", mass);
    return;
  }
  const bool wasMoving = b->moving();
  b->mass = mass;
  // Inertia depends on mass, so a dynamic body is rebuilt, as is one that changes between static
  // and moving. Otherwise the value is only stored.
  if (wasMoving != b->moving() || b->dynamic()) impl_->rebuildBody(id.index);
}

float PhysicsWorld::mass(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  Body* b = impl_->getBody(id);
  if (!b || b->kinematic == kinematic) return;
  b->kinematic = kinematic;
  impl_->rebuildBody(id.index);
}

bool PhysicsWorld::kinematic(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b && b->kinematic;
}

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
  Body* b = impl_->getBody(id);
  if (!b) return;
  b->useGravity = useGravity;
  // integrate() skips sleeping bodies, so without waking, a resting body would not notice the
  // change.
  if (b->inWorld) b->rb->activate(true);
}

bool PhysicsWorld::useGravity(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b && b->useGravity;
}

void PhysicsWorld::setDrag(BodyId id, float drag) {
  Body* b = impl_->getBody(id);
  if (!b) return;
  if (!finite(drag) || drag < 0) {
    logBad("setDrag %g is unusable, ignored", drag);
    return;
  }
  // integrate() reads this at the next step, so Bullet need not be told.
  b->drag = drag;
}

float PhysicsWorld::drag(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b ? b->drag : 0.0f;
}

void PhysicsWorld::setAngularDrag(BodyId id, float angularDrag) {
  Body* b = impl_->getBody(id);
  if (!b) return;
  if (!finite(angularDrag) || angularDrag < 0) {
    logBad("setAngularDrag %g is unusable, ignored", angularDrag);
    return;
  }
  b->angularDrag = angularDrag;
}

float PhysicsWorld::angularDrag(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b ? b->angularDrag : 0.0f;
}

void PhysicsWorld::setFriction(BodyId id, float friction) {
  Body* b = impl_->getBody(id);
  if (!b) return;
  if (!finite(friction) || friction < 0) {
    logBad("setFriction %g is unusable, ignored", friction);
    return;
  }
  b->friction = friction;
  b->rb->setFriction(friction);
  // The solids of a static body meet others as Bullet objects of their own, so they need the new
  // value too.
  for (uint32_t ci : b->colliders) {
    Collider& c = impl_->colliders[ci];
    if (c.object) c.object->setFriction(friction);
  }
}

float PhysicsWorld::friction(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b ? b->friction : 0.0f;
}

void PhysicsWorld::setCanSleep(BodyId id, bool canSleep) {
  Body* b = impl_->getBody(id);
  if (!b) return;
  b->canSleep = canSleep;
  b->rb->forceActivationState(canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  b->rb->setDeactivationTime(0);
}

bool PhysicsWorld::canSleep(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b && b->canSleep;
}

bool PhysicsWorld::sleeping(BodyId id) const {
  const Body* b = impl_->getBody(id);
  // Static bodies never count as asleep, although their colliders are marked ISLAND_SLEEPING in
  // Bullet; nor do disabled ones.
  return b && b->inWorld && b->dynamic() && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wakeUp(BodyId id) {
  Body* b = impl_->getBody(id);
  if (b && b->inWorld) b->rb->activate(true);
}

void PhysicsWorld::setLocks(BodyId id, uint8_t positionAxes, uint8_t rotationAxes) {
  Body* b = impl_->getBody(id);
  if (!b) return;
  b->lockPosition = positionAxes & kAxisAll;
  b->lockRotation = rotationAxes & kAxisAll;
  btRigidBody* rb = b->rb.get();
  rb->setLinearFactor(lockFactor(b->lockPosition));
  rb->setAngularFactor(lockFactor(b->lockRotation));
  // Speed already present along a newly locked axis is removed at once: (3, -2, 1) with Y locked
  // becomes (3, 0, 1).
  rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor());
  rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
}

void PhysicsWorld::setUser(BodyId id, uint64_t user) {
  if (Body* b = impl_->getBody(id)) b->user = user;
}

uint64_t PhysicsWorld::user(BodyId id) const {
  const Body* b = impl_->getBody(id);
  return b ? b->user : 0;
}

void PhysicsWorld::addForce(BodyId id, Vec3 force, ForceMode mode) {
  Body* b = impl_->getBody(id);
  if (!b || !b->dynamic() || !b->inWorld) return;
  if (!finite(force)) {
    logBad("addForce (%g, %g, %g) is not finite, ignored", force.x, force.y, force.z);
    return;
  }
  btRigidBody* rb = b->rb.get();
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->pendingLinear += f * rb->getInvMass();
      break;
    case ForceMode::Acceleration:
      b->pendingLinear += f;
      break;
    case ForceMode::Impulse:
      rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getInvMass() * rb->getLinearFactor());
      break;
    case ForceMode::VelocityChange:
      rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor());
      break;
  }
  // Without this, integrate() would discard the gathered force of a sleeping body.
  rb->activate(true);
}

void PhysicsWorld::addTorque(BodyId id, Vec3 torque, ForceMode mode) {
  Body* b = impl_->getBody(id);
  if (!b || !b->dynamic() || !b->inWorld) return;
  if (!finite(torque)) {
    logBad("addTorque (%g, %g, %g) is not finite, ignored", torque.x, torque.y, torque.z);
    return;
  }
  btRigidBody* rb = b->rb.get();
  const btVector3 t = toBt(torque);
  switch (mode) {
    case ForceMode::Force:
      // The world-space tensor is used because the torque is given along world axes; it takes the
      // place that inverse mass has in addForce().
      b->pendingAngular += rb->getInvInertiaTensorWorld() * t;
      break;
    case ForceMode::Acceleration:
      b->pendingAngular += t;
      break;
    case ForceMode::Impulse:
      rb->setAngularVelocity(rb->getAngularVelocity() +
                             rb->getInvInertiaTensorWorld() * t * rb->getAngularFactor());
      break;
    case ForceMode::VelocityChange:
      rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor());
      break;
  }
  rb->activate(true);
}

// Colliders ------------------------------------------------------------------------------------

ColliderId PhysicsWorld::addCollider(BodyId body, const ColliderDesc& desc) {
  Impl& w = *impl_;
  uint32_t bodyIndex = kNone;
  if (!body.empty()) {
    // An empty handle asks for a collider without a body, fixed in the world; a stale one is an
    // error and yields an empty id.
    if (!w.getBody(body)) return {};
    bodyIndex = body.index;
  }
  uint32_t ci;
  if (!w.freeColliders.empty()) {
    ci = w.freeColliders.back();
    w.freeColliders.pop_back();
  } else {
    ci = static_cast<uint32_t>(w.colliders.size());
    w.colliders.emplace_back();
  }
  Collider& c = w.colliders[ci];
  c.live = true;
  c.kind = desc.shape;
  c.body = bodyIndex;
  c.trigger = desc.trigger;
  c.enabled = desc.enabled;
  c.layers = desc.layers;
  c.mask = desc.mask;
  c.user = desc.user;
  c.friction = finite(desc.friction) && desc.friction >= 0 ? desc.friction : 0.5f;
  if (c.friction != desc.friction)
    logBad("collider: friction %g unusable, using 0.5", desc.friction);

  if (desc.shape == ShapeKind::Box) {
    Vec3 h = desc.halfExtents;
    if (!finite(h) || h.x < 0 || h.y < 0 || h.z < 0) {
      logBad("box collider: half extents (%g, %g, %g) unusable, using their size or 0.5", h.x, h.y,
             h.z);
      // Negative sizes lose their sign and non-finite ones become 0.5, so (-2, NaN, 1) becomes (2,
      // 0.5, 1).
      h = {finite(h.x) ? std::fabs(h.x) : 0.5f, finite(h.y) ? std::fabs(h.y) : 0.5f,
           finite(h.z) ? std::fabs(h.z) : 0.5f};
    }
    c.half = btVector3(std::max(h.x, kMinHalfExtent), std::max(h.y, kMinHalfExtent),
                       std::max(h.z, kMinHalfExtent));
  } else if (desc.shape == ShapeKind::Mesh) {
    c.mesh = checkMesh(desc);
  }

  Vec3 position = desc.position;
  if (!finite(position)) {
    logBad("collider: position (%g, %g, %g) is not finite, using the origin", position.x,
           position.y, position.z);
    position = {};
  }
  c.local = btTransform(cleanRotation(desc.rotation, "collider"), toBt(position));
  // The comparison is exact, so the slightest offset counts as one. The rotation is read back from
  // the matrix, so (0, 0, 0, -1), which is the same turn as identity, passes too.
  c.identityLocal = position == Vec3{} && c.local.getRotation() == btQuaternion::getIdentity();

  if (bodyIndex == kNone) {
    w.rebuildStandalone(ci);
  } else {
    Body& b = w.bodies[bodyIndex];
    if (desc.shape == ShapeKind::Plane && b.moving()) {
      // The collider is still attached and gets a handle; it starts to work if the body later
      // becomes static.
      logBad("plane collider on a dynamic or kinematic body is ignored (planes are static)");
    }
    b.colliders.push_back(ci);
    // The whole body is rebuilt for each collider added, so the cost of a call grows with the
    // number already attached.
    w.rebuildBody(bodyIndex);
  }
  return w.colliderId(ci);
}

void PhysicsWorld::removeCollider(ColliderId id) {
  Impl& w = *impl_;
  Collider* c = w.getCollider(id);
  if (!c) return;
  w.unplace(id.index);
  w.dropPairs(id.index);
  if (c->body != kNone) {
    Body& b = w.bodies[c->body];
    // Taken off the list before the rebuild so that the new combined shape leaves it out. The
    // slot, which owns the shape, is destroyed after that.
    std::erase(b.colliders, id.index);
    w.rebuildBody(c->body);
  }
  w.destroyColliderSlot(id.index);
}

bool PhysicsWorld::alive(ColliderId collider) const {
  return impl_->findCollider(collider) != nullptr;
}

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
  const Collider* c = impl_->getCollider(id);
  // An empty result is also the normal answer for a collider that stands alone.
  return c && c->body != kNone ? impl_->bodyId(c->body) : BodyId{};
}

namespace {
// Collider changes that need the Bullet side rebuilt go through here.
void rebuildOwner(PhysicsWorld::Impl& w, uint32_t ci) {
  const uint32_t bi = w.colliders[ci].body;
  if (bi == kNone) {
    w.rebuildStandalone(ci);
  } else {
    w.rebuildBody(bi);
  }
}
}  // namespace

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
  Collider* c = impl_->getCollider(id);
  if (!c || c->enabled == enabled) return;
  c->enabled = enabled;
  rebuildOwner(*impl_, id.index);
}

bool PhysicsWorld::colliderEnabled(ColliderId id) const {
  const Collider* c = impl_->getCollider(id);
  return c && c->enabled;
}

void PhysicsWorld::setColliderTrigger(ColliderId id, bool trigger) {
  Collider* c = impl_->getCollider(id);
  if (!c || c->trigger == trigger) return;
  // The pairs are dropped because those of a solid and those of a trigger do not carry over. The
  // rebuild may also switch a static mesh between surface and hull.
  impl_->unplace(id.index);
  impl_->dropPairs(id.index);
  c->trigger = trigger;
  rebuildOwner(*impl_, id.index);
}

bool PhysicsWorld::colliderTrigger(ColliderId id) const {
  const Collider* c = impl_->getCollider(id);
  return c && c->trigger;
}

void PhysicsWorld::setColliderPose(ColliderId id, Vec3 position, Quat rotation) {
  Collider* c = impl_->getCollider(id);
  if (!c) return;
  if (!finite(position)) {
    logBad("setColliderPose (%g, %g, %g) is not finite, ignored", position.x, position.y,
           position.z);
    return;
  }
  // The pose is relative to the body, or in world space for a collider without one.
  c->local = btTransform(cleanRotation(rotation, "setColliderPose"), toBt(position));
  c->identityLocal = position == Vec3{} && c->local.getRotation() == btQuaternion::getIdentity();
  if (c->body == kNone && c->placement != Placement::None) {
    // A standalone collider only needs its pose refreshed, not a rebuild.
    impl_->updateColliderWorld(*c);
  } else {
    // The body's combined shape stores child poses, and an offset decides whether a lone solid can
    // be used directly, so a new pose needs a rebuild.
    rebuildOwner(*impl_, id.index);
  }
}

void PhysicsWorld::setColliderFilter(ColliderId id, uint32_t layers, uint32_t mask) {
  Collider* c = impl_->getCollider(id);
  if (!c) return;
  // Only the stored filter changes: nothing is rebuilt and remembered pairs are not dropped here.
  c->layers = layers;
  c->mask = mask;
}

void PhysicsWorld::setColliderUser(ColliderId id, uint64_t user) {
  if (Collider* c = impl_->getCollider(id)) c->user = user;
}

uint64_t PhysicsWorld::colliderUser(ColliderId id) const {
  const Collider* c = impl_->getCollider(id);
  return c ? c->user : 0;
}

// Step and queries -----------------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
  assert(dt > 0 && std::isfinite(dt) && "physics step needs a positive time step");
  // Repeats the check for builds without asserts. Written as !(dt > 0) it also rejects NaN. A
  // refused step leaves the previous events in place.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  impl_->step(dt);
}

// The reference is to the live list, which the next step clears and refills; copy what has to last
// longer.
const std::vector<ContactEvent>& PhysicsWorld::events() const {
  return impl_->events;
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask, bool hitTriggers) const {
  return impl_->raycast(origin, direction, maxDistance, layerMask, hitTriggers);
}

}  // namespace rt::phys
