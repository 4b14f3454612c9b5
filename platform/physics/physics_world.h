// The game's physics: rigid bodies, colliders, trigger volumes, a raycast vehicle and ray queries
// on top of Bullet, addressed by small handles. Knows nothing of scene objects; the runtime owns
// one world, copies transforms in and out, and turns events() into script calls after each step.
//
// Conventions: metres, kilograms, seconds; +Y up, +Z forward, +X right (the scene editor's
// left-handed frame; rotations are the same quaternions as rt::Quat). Angular velocities are in
// radians per second, angles given to vehicles in degrees.
//
// One step, in order:
//   1. each awake dynamic body: v += (gravity + continuous forces / mass + accelerations) * dt,
//      then drag: v *= max(0, 1 - drag * dt) and w *= max(0, 1 - angularDrag * dt)
//      (the model of PhysX-style engines: drag 0.05 lets a car roll on, 10 holds it still, 30
//      stops it within a few steps at dt = 0.02);
//   2. cars: wheel rays, springs, then tyres (which answer this step's gravity, so brakes hold
//      on a hill and a parked car reads zero velocity between steps);
//   3. Bullet's step: contacts, solver, integration of positions;
//   4. contact and trigger events of the step are gathered (see ContactEvent).
//
// Handles: a handle whose object is gone is stale. Using one is a programming error: it asserts in
// debug builds and does nothing (getters give zero / identity) in release builds. alive() tells
// without asserting. Values coming from scene data (mass, sizes, meshes, positions) are checked:
// anything unusable is logged and replaced by a safe value.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace rt::phys {

template <class Tag>
struct Id {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: the empty handle; live objects start at 1

  constexpr bool empty() const { return generation == 0; }
  constexpr auto operator<=>(const Id&) const = default;
};
using BodyId = Id<struct BodyTag>;
using ColliderId = Id<struct ColliderTag>;
using VehicleId = Id<struct VehicleTag>;

enum class ForceMode : uint8_t {
  Force,           // newtons: continuous over the next step, divided by the mass
  Acceleration,    // m/s²: continuous over the next step, whatever the mass
  Impulse,         // N·s: changes the velocity at once, divided by the mass
  VelocityChange,  // m/s: changes the velocity at once, whatever the mass
};

// Bits for the per-axis locks (world axes).
enum AxisBits : uint8_t { kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxisAll = 7 };

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// The centre of mass is the body's origin; the solid colliders give the inertia (boxes exactly,
// several colliders as the box around them).
struct BodyDesc {
  float mass = 1.0f;       // kg; 0 makes the body static
  bool kinematic = false;  // moved only by setPosition / setRotation; pushes dynamic bodies
  Vec3 position;
  Quat rotation;
  Vec3 velocity;
  Vec3 angularVelocity;  // rad/s
  float drag = 0.0f;     // per second, see the step above
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool canSleep = true;      // a resting body stops being simulated until something wakes it
  float friction = 0.5f;     // Bullet multiplies the two frictions of a contact
  uint8_t lockPosition = 0;  // AxisBits: those axes of the position are never changed by physics
  uint8_t lockRotation = 0;  // AxisBits: no rotation about those axes
  uint64_t user = 0;
};

enum class ShapeKind : uint8_t {
  Box,
  // Triangle mesh. On a static body or standalone it collides as the triangle surface; on a
  // dynamic or kinematic body, and always as a trigger, it acts as the convex hull of its
  // vertices (a trigger needs a volume to be inside of).
  Mesh,
  // Infinite plane through the collider's position, normal along its local +Y; everything below it
  // is solid. Static only: a plane on a dynamic or kinematic body is logged and ignored.
  Plane,
};

struct ColliderDesc {
  ShapeKind shape = ShapeKind::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // Box
  std::vector<Vec3> vertices;          // Mesh
  std::vector<uint32_t> indices;       // Mesh: three per triangle
  // Pose relative to the body, or in the world for a standalone collider.
  Vec3 position;
  Quat rotation;
  bool trigger = false;
  bool enabled = true;
  // A trigger sees a collider when (trigger.mask & other.layers) != 0. The same bits filter
  // raycasts. Solid colliders always collide with each other.
  uint32_t layers = 1;
  uint32_t mask = kAllLayers;
  float friction = 0.5f;  // standalone colliders only; colliders on a body use the body's
  uint64_t user = 0;
};

enum class EventKind : uint8_t {
  TriggerEnter,    // the first step a (trigger, other) pair overlaps
  TriggerStay,     // every step the pair overlaps, the entering step included
  TriggerExit,     // the first step it no longer overlaps
  CollisionEnter,  // two solid colliders start touching
  CollisionExit,   // they stopped touching
};

// Every event is addressed to `self`: for trigger events self is the trigger and other what is in
// it; a collision gives two events, one for each side.
//
// Which pairs count: at least one of the two colliders must be on a dynamic or kinematic body
// (static scenery never reports against static scenery), and never two colliders of the same body.
// A trigger sees solid colliders and other triggers; two overlapping triggers are two pairs.
// Overlap is strict (touching is not overlapping). A pair starts touching when its shapes
// interpenetrate and stays touching while Bullet keeps a contact point for it (2 cm of slack),
// so a resting box does not flicker between enter and exit. Sleeping bodies keep their pairs.
//
// Disabling, removing or destroying a collider or its body ends all its pairs silently: no exit
// is reported, neither to it nor to the other side, and a hidden volume gets no more events at all.
// Enabled again while still overlapping, the pair starts over with an enter. Changing a trigger's
// mask, or moving things apart, ends pairs with an exit as usual.
//
// Order (same inputs, same order on every run): sorted by (kind in the order above, self index,
// other index).
struct ContactEvent {
  EventKind kind = EventKind::TriggerEnter;
  ColliderId self, other;
  BodyId selfBody, otherBody;                    // empty for a standalone collider
  uint64_t selfUser = 0, otherUser = 0;          // collider user ids
  uint64_t selfBodyUser = 0, otherBodyUser = 0;  // 0 for a standalone collider
  // CollisionEnter only: the deepest contact point, and the normal from other towards self.
  Vec3 point, normal;
};

struct RayHit {
  Vec3 point, normal;
  float distance = 0;
  ColliderId collider;
  uint64_t colliderUser = 0;
  BodyId body;  // empty for a standalone collider
  uint64_t bodyUser = 0;
};

// A wheel is a ray cast straight down (chassis -Y) from its mount point, long enough for the
// suspension at rest plus the radius.
struct WheelDesc {
  Vec3 position;  // mount point on the chassis, in body space
  float radius = 0.35f;
  float suspensionRestLength = 0.3f;
  bool steered = false;
  bool driven = false;
  bool handbrake = false;  // held by the handbrake
};

struct VehicleDesc {
  std::vector<WheelDesc> wheels;
  float maxSteerAngle = 35.0f;     // degrees at steer = ±1
  float maxMotorForce = 6000.0f;   // N at throttle = 1, shared by the driven wheels
  float maxBrakeForce = 12000.0f;  // N at brake = 1, shared by all wheels
  float handbrakeForce = 8000.0f;  // N, shared by the handbrake wheels
  // Spring rate per kilogram of chassis ((N/m)/kg): at rest each of n wheels sinks by
  // g / (n * stiffness).
  float suspensionStiffness = 30.0f;
  float suspensionCompressionDamping = 4.4f;  // per kg of chassis, like the stiffness
  float suspensionReboundDamping = 2.6f;
  float maxSuspensionTravel = 0.25f;    // m, either way from rest
  float maxSuspensionForce = 40000.0f;  // N per wheel
  float tyreGrip = 1.6f;                // friction coefficient of the tyres
  // Where the tyres' side forces act: 0 at the chassis centre (no body roll), 1 at the road.
  float rollInfluence = 0.1f;
};

struct VehicleInput {
  float throttle = 0;  // -1..1, negative drives backwards
  float brake = 0;     // 0..1; a braked wheel gets no motor force
  float steer = 0;     // -1..1, positive turns right (towards +X when facing +Z)
  bool handbrake = false;
};

struct WheelState {
  Vec3 position;  // centre of the wheel in the world
  Quat rotation;  // steering and spin included
  bool grounded = false;
  float suspensionLength = 0;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void setGravity(Vec3 gravity);  // default (0, -9.81, 0)
  Vec3 gravity() const;

  // Bodies. Destroying a body destroys its colliders and its vehicle.
  BodyId createBody(const BodyDesc& desc);
  void destroyBody(BodyId body);
  bool alive(BodyId body) const;

  // A disabled body is out of the simulation with all its colliders (their pairs end silently).
  void setBodyEnabled(BodyId body, bool enabled);
  bool bodyEnabled(BodyId body) const;

  // Setting the position or rotation of a dynamic or static body teleports it. A kinematic body
  // travels there during the next step, at the speed that takes, and so pushes what is in its way.
  void setPosition(BodyId body, Vec3 position);
  Vec3 position(BodyId body) const;
  void setRotation(BodyId body, Quat rotation);
  Quat rotation(BodyId body) const;
  // Dynamic bodies only; a kinematic body's velocity follows from its moves.
  void setVelocity(BodyId body, Vec3 velocity);
  Vec3 velocity(BodyId body) const;
  void setAngularVelocity(BodyId body, Vec3 radiansPerSecond);
  Vec3 angularVelocity(BodyId body) const;

  void setMass(BodyId body, float mass);  // 0 makes it static
  float mass(BodyId body) const;
  void setKinematic(BodyId body, bool kinematic);
  bool kinematic(BodyId body) const;
  void setUseGravity(BodyId body, bool useGravity);
  bool useGravity(BodyId body) const;
  void setDrag(BodyId body, float drag);
  float drag(BodyId body) const;
  void setAngularDrag(BodyId body, float angularDrag);
  float angularDrag(BodyId body) const;
  void setFriction(BodyId body, float friction);
  float friction(BodyId body) const;
  void setCanSleep(BodyId body, bool canSleep);
  bool canSleep(BodyId body) const;
  bool sleeping(BodyId body) const;
  void wakeUp(BodyId body);
  void setLocks(BodyId body, uint8_t positionAxes, uint8_t rotationAxes);
  void setUser(BodyId body, uint64_t user);
  uint64_t user(BodyId body) const;

  // Dynamic bodies only; wakes the body.
  void addForce(BodyId body, Vec3 force, ForceMode mode = ForceMode::Force);
  // Same modes about the centre: torque (N·m), angular acceleration (rad/s²), angular impulse,
  // angular velocity change (rad/s).
  void addTorque(BodyId body, Vec3 torque, ForceMode mode = ForceMode::Force);

  // Colliders. An empty body handle makes a standalone static collider.
  ColliderId addCollider(BodyId body, const ColliderDesc& desc);
  void removeCollider(ColliderId collider);
  bool alive(ColliderId collider) const;
  BodyId colliderBody(ColliderId collider) const;

  void setColliderEnabled(ColliderId collider, bool enabled);
  bool colliderEnabled(ColliderId collider) const;
  // Turning a collider into a trigger or back ends its pairs silently.
  void setColliderTrigger(ColliderId collider, bool trigger);
  bool colliderTrigger(ColliderId collider) const;
  void setColliderPose(ColliderId collider, Vec3 position, Quat rotation);
  void setColliderFilter(ColliderId collider, uint32_t layers, uint32_t mask);
  void setColliderUser(ColliderId collider, uint64_t user);
  uint64_t colliderUser(ColliderId collider) const;

  // One fixed step; the runtime calls it with 0.02. dt must be positive.
  void step(float dt);
  // The events of the last step, in the documented order.
  const std::vector<ContactEvent>& events() const;

  // Closest hit along the ray within maxDistance on colliders whose layers meet layerMask.
  // Triggers are skipped unless hitTriggers. A zero direction hits nothing, and neither does a
  // ray starting inside a box or hull.
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;

  // Vehicles, one per body. The chassis must be a dynamic body; while it is static, kinematic,
  // disabled or asleep the vehicle does nothing. Any change of input wakes the chassis.
  VehicleId addVehicle(BodyId chassis, const VehicleDesc& desc);
  void removeVehicle(VehicleId vehicle);
  bool alive(VehicleId vehicle) const;
  void setVehicleInput(VehicleId vehicle, const VehicleInput& input);  // values are clamped
  VehicleInput vehicleInput(VehicleId vehicle) const;
  // Speed along the chassis' forward axis (+Z): negative when reversing.
  float speedKmh(VehicleId vehicle) const;
  size_t wheelCount(VehicleId vehicle) const;
  WheelState wheel(VehicleId vehicle, size_t index) const;

  struct Impl;  // the inside, in world_impl.h

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::phys
