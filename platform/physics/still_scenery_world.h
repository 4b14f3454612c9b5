// Bullet's dynamics world for scenes of much still scenery and few moving bodies.
//
// The static solid colliders are Bullet bodies of their own (contacts name them), and they rest
// for good: nothing ever wakes a static body, and their bounds are refreshed only when the game
// moves one. Bullet's stock world still visits every collision object a few times each step
// (bounds, kinematic state, island bookkeeping) only to find nothing to do for a resting static
// one, so a town with 100,000 solid props paid for all of them every step. This world does those
// passes over the moving bodies alone, in the order of the world's object array, which is the
// order Bullet itself would meet them in: bounds are refreshed, and so new pairs found, in the
// same order, and the islands get the same numbers, so a step gives the same result to the bit.
//
// What it relies on: static objects in the world stay static and asleep (ISLAND_SLEEPING) and
// are rigid bodies; the world is stepped with forceUpdateAllAabbs off (with it on, the stock
// passes run).
#pragma once

#include <memory>

#include "platform/physics/bullet.h"

namespace rt::phys {

class StillSceneryWorld : public btDiscreteDynamicsWorld {
 public:
  StillSceneryWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                    btConstraintSolver* solver, btCollisionConfiguration* config);
  ~StillSceneryWorld() override;

  void updateAabbs() override;

  // The world's non-static rigid bodies (dynamic and kinematic) by their index in the world's
  // object array; refreshed by every call.
  const btAlignedObjectArray<btRigidBody*>& movingInArrayOrder();

 protected:
  void saveKinematicState(btScalar timeStep) override;

 private:
  class Islands;
  std::unique_ptr<Islands> islands_;
  btAlignedObjectArray<btRigidBody*> ordered_;
};

}  // namespace rt::phys
