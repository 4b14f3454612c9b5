// Physics as components: a Rigidbody moves its object, colliders give it (or the static scenery)
// a shape, and trigger volumes and collisions reach the scripts after each physics step.
//
// Contacts reach every live script on the collider's object and, when it differs, on the object
// of the collider's body: Component::onTriggerEnter / onTriggerStay / onTriggerExit with the other
// collider, and onCollisionEnter with the other object. They are gathered during a step and
// delivered after it, in a stable order (enters, then stays, then exits, then collisions).
//
// What hiding does, decided once for the whole game:
//  - A hidden or disabled volume gets no contacts at all, from the moment it is hidden. A volume
//    that hides itself inside its own enter call gets nothing more in that step either (its stay
//    of the same step is dropped) and reports no exit later.
//  - A car hidden or destroyed while inside a volume leaves it silently: the volume gets no exit.
//    Shown again inside the volume, the pair starts over with an enter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace rt {

class Rigidbody;
class PhysicsSystem;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};
  // A trigger sees a collider when (mask & other.layers) != 0: the rule volumes see only cars.
  int layers = 1;
  int mask = -1;

  // The body this collider moves with, or null for static scenery.
  Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // What Bullet is given; the system places it relative to the body.
  virtual phys::ColliderDesc shape() const = 0;

 private:
  friend class PhysicsSystem;
  phys::ColliderId id_;
  uint64_t key_ = 0;
  Handle<Rigidbody> body_;
  uint64_t syncedVersion_ = ~0ull;  // transform version the static collider was placed at
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  phys::ColliderDesc shape() const override;
};

// An infinite ground plane through the object, facing its up axis.
class PlaneCollider : public Collider {
 public:
  phys::ColliderDesc shape() const override;
};

// A triangle surface: vertices and three indices per triangle, in the object's space.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  phys::ColliderDesc shape() const override;
};

// A body that physics moves. The settings below the accessors are read when the body is made
// (when its object is first live); drag, mass and kinematic change at once through the setters.
class Rigidbody : public Component {
 public:
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool canSleep = true;
  float friction = 0.5f;
  int lockRotation = 0;  // bits: 1 x, 2 y, 4 z (7 locks every axis)
  int lockPosition = 0;

  // Linear drag per second: v *= max(0, 1 - drag * dt) each step. 10 holds a car still, 0.05
  // lets it roll on, 30 stops it within a few steps.
  float drag() const { return drag_; }
  void setDrag(float d);
  float mass() const { return mass_; }
  void setMass(float m);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool k);

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  // Applied during the next physics step; Acceleration and VelocityChange ignore the mass.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void wakeUp();
  phys::BodyId id() const { return id_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsSystem;
  float drag_ = 0;
  float mass_ = 1;
  bool kinematic_ = false;
  phys::BodyId id_;
  uint64_t key_ = 0;
  uint64_t syncedVersion_ = ~0ull;  // transform version our last write-back left
};

}  // namespace rt
