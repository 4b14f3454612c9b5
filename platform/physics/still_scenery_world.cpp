#include "platform/physics/still_scenery_world.h"

#include <algorithm>

namespace rt::phys {

// Bullet's island bookkeeping, step for step as its own (with the static-island optimisation it
// is built with), over the moving bodies only. Of a static body Bullet's passes only ever set its
// island to -1 and its solver slot to none, which it has from the start and keeps.
class StillSceneryWorld::Islands : public btSimulationIslandManager {
 public:
  explicit Islands(StillSceneryWorld& world) : world_(world) {}

  void updateActivationState(btCollisionWorld* collisionWorld, btDispatcher* dispatcher) override {
    const btAlignedObjectArray<btRigidBody*>& moving = world_.movingInArrayOrder();
    int index = 0;
    for (int i = 0; i < moving.size(); ++i) {
      btCollisionObject* object = moving[i];
      if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
      object->setCompanionId(-1);
      object->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, collisionWorld);
  }

  void storeIslandActivationState(btCollisionWorld*) override {
    const btAlignedObjectArray<btRigidBody*>& moving = world_.movingInArrayOrder();
    int index = 0;
    for (int i = 0; i < moving.size(); ++i) {
      btCollisionObject* object = moving[i];
      if (!object->isStaticOrKinematicObject()) {
        object->setIslandTag(getUnionFind().find(index));
        // Where the island pass finds the body in the world's object array.
        getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
        object->setCompanionId(-1);
        ++index;
      } else {
        object->setIslandTag(-1);
        object->setCompanionId(-2);
      }
    }
  }

 private:
  StillSceneryWorld& world_;
};

StillSceneryWorld::StillSceneryWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                     btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config),
      islands_(std::make_unique<Islands>(*this)) {
  if (m_ownsIslandManager) {
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
  }
  m_islandManager = islands_.get();
  m_ownsIslandManager = false;
}

StillSceneryWorld::~StillSceneryWorld() = default;

const btAlignedObjectArray<btRigidBody*>& StillSceneryWorld::movingInArrayOrder() {
  ordered_.resize(0);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    ordered_.push_back(m_nonStaticRigidBodies[i]);
  if (ordered_.size() > 1) {
    std::sort(&ordered_[0], &ordered_[0] + ordered_.size(),
              [](const btRigidBody* a, const btRigidBody* b) {
                return a->getWorldArrayIndex() < b->getWorldArrayIndex();
              });
  }
  return ordered_;
}

void StillSceneryWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  // Resting bodies keep their bounds, as in Bullet's own pass.
  const btAlignedObjectArray<btRigidBody*>& moving = movingInArrayOrder();
  for (int i = 0; i < moving.size(); ++i) {
    if (moving[i]->isActive()) updateSingleAabb(moving[i]);
  }
}

void StillSceneryWorld::saveKinematicState(btScalar timeStep) {
  // Each kinematic body on its own: the order does not matter here.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

}  // namespace rt::phys
