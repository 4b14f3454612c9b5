// The physics backend in the frame: owns the world, copies transforms in before each fixed step
// and out after it, and delivers the step's contacts to the scripts (see bodies.h).
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/bodies/bodies.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace rt {

struct Hit {
  Vec3 point, normal;
  float distance = 0;
  Collider* collider = nullptr;
};

class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(Engine& engine);
  ~PhysicsSystem() override;

  // The system of the running engine, or null (a test without physics).
  static PhysicsSystem* current();
  phys::PhysicsWorld& world() { return world_; }

  void fixedStep(float dt) override;

  std::optional<Hit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                             bool hitTriggers = false);

  // For the components.
  void colliderEnabled(Collider* c);
  void colliderDisabled(Collider* c);
  void colliderDestroyed(Collider* c);
  void bodyEnabled(Rigidbody* b);
  void bodyDisabled(Rigidbody* b);
  void bodyDestroyed(Rigidbody* b);
  Collider* colliderByKey(uint64_t key) const;
  Rigidbody* bodyByKey(uint64_t key) const;

  size_t stepsRun() const { return steps_; }

 private:
  Engine& engine_;
  phys::PhysicsWorld world_;
  std::unordered_map<uint64_t, Handle<Collider>> colliders_;
  std::unordered_map<uint64_t, Handle<Rigidbody>> bodies_;
  std::vector<Handle<Collider>> dirty_;
  std::vector<GameObject*> moved_;  // this step's list from the engine, kept for its memory
  uint64_t nextKey_ = 1;
  size_t steps_ = 0;

  void place(Collider* c);
  void syncIn();
  void followMoves(GameObject* o);
  void syncOut();
  void dispatch();
  void markSubtreeDirty(GameObject* o);
};

}  // namespace rt
