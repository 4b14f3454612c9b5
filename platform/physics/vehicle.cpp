// Cars: Bullet's raycast vehicle on one of our dynamic bodies. Each wheel is a ray with a spring;
// the tyres push the chassis, so the car drives on anything solid (road meshes, ground planes,
// other bodies) and ignores triggers.
//
// Bullet's suspension is kept; the tyre friction is our own. Bullet splits each wheel's braking
// between all the wheels on the ground, so a handbrake on two of four wheels lets a car parked on
// a hill creep at g sin(slope) dt (a metre a minute on 5 degrees). Here the tyre forces are solved
// a few times over all wheels, each wheel's push capped by its grip times the load on it (one
// friction circle for driving, braking and cornering), so brakes hold what their grip can hold.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/world_impl.h"

namespace rt::phys {

namespace {

// Wheel rays must not find the car's own chassis; the ray starts inside it.
struct NotChassis : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* chassis;
  NotChassis(const btVector3& a, const btVector3& b, const btCollisionObject* c)
      : ClosestRayResultCallback(a, b), chassis(c) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == chassis) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
};

class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(PhysicsWorld::Impl& world, const btCollisionObject& chassis)
      : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    NotChassis ray(from, to, &chassis_);
    if (!nearestHit(from, to, ray)) {
      ray = NotChassis(from, to, &chassis_);
      world_.world.rayTest(from, to, ray);
    }
    if (!ray.hasHit()) return nullptr;
    // The vehicle treats what it stands on as a rigid body; every solid in our world is one.
    const btRigidBody* ground = btRigidBody::upcast(ray.m_collisionObject);
    if (!ground || !ground->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btRigidBody*>(ground);
  }

 private:
  // Bullet's world ray, object by object (see rayByObject); false on a tie for nearest.
  bool nearestHit(const btVector3& from, const btVector3& to, NotChassis& out) {
    return rayByObject(
        world_, from, to, near_, candidates_, [&] { return NotChassis(from, to, &chassis_); },
        [&](const NotChassis& hit) { out = hit; });
  }

  PhysicsWorld::Impl& world_;
  const btCollisionObject& chassis_;
  PhysicsWorld::Impl::RayNear near_;
  std::vector<btCollisionObject*> candidates_;
};

// Velocity change at `measure` per unit impulse along `d` applied at `apply`.
btScalar impulseResponse(const btRigidBody& body, const btVector3& measure, const btVector3& apply,
                         const btVector3& d) {
  const btVector3 spin = body.getInvInertiaTensorWorld() * apply.cross(d);
  return body.getInvMass() + d.dot(spin.cross(measure));
}

class Car : public btRaycastVehicle {
 public:
  using btRaycastVehicle::btRaycastVehicle;

  // The springs are to answer the car's height and motion, not the gravity just added to its
  // velocity for this step (their dampers would read it as a fall and hold the car too high);
  // the tyres, though, must hold that gravity on a hill. So it is held back while the springs
  // work and given back before the tyres.
  void holdBack(const btVector3& dv) {
    btRigidBody& chassis = *getRigidBody();
    chassis.setLinearVelocity(chassis.getLinearVelocity() - dv);
    heldBack_ = dv;
  }
  void giveBack() {
    btRigidBody& chassis = *getRigidBody();
    chassis.setLinearVelocity(chassis.getLinearVelocity() + heldBack_);
    heldBack_.setZero();
  }

  void updateFriction(btScalar dt) override {
    giveBack();
    btRigidBody& chassis = *getRigidBody();
    const btVector3 up = chassis.getWorldTransform().getBasis().getColumn(getUpAxis());
    contacts_.clear();
    for (int i = 0; i < getNumWheels(); ++i) {
      btWheelInfo& wheel = getWheelInfo(i);
      wheel.m_skidInfo = 1;
      auto* ground = static_cast<btRigidBody*>(wheel.m_raycastInfo.m_groundObject);
      if (!wheel.m_raycastInfo.m_isInContact || !ground) continue;
      const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
      // The axle turns with the steering but not with the wheel's spin.
      btVector3 axle = wheel.m_worldTransform.getBasis().getColumn(getRightAxis());
      axle -= normal * axle.dot(normal);
      if (axle.length2() < 1e-8f) continue;  // wheel on its side against a wall
      axle.normalize();
      Contact c;
      c.wheel = i;
      c.ground = ground;
      c.forward = axle.cross(normal);
      c.side = axle;
      const btVector3& point = wheel.m_raycastInfo.m_contactPointWS;
      c.arm = point - chassis.getCenterOfMassPosition();
      // Side forces act partway up towards the centre of mass: less body roll in corners.
      c.sideArm = c.arm - up * (up.dot(c.arm) * (1 - wheel.m_rollInfluence));
      c.groundArm = point - ground->getCenterOfMassPosition();
      c.forwardMass = 1 / (impulseResponse(chassis, c.arm, c.arm, c.forward) +
                           impulseResponse(*ground, c.groundArm, c.groundArm, c.forward));
      c.sideMass = 1 / (impulseResponse(chassis, c.arm, c.sideArm, c.side) +
                        impulseResponse(*ground, c.groundArm, c.groundArm, c.side));
      c.grip = wheel.m_wheelsSuspensionForce * wheel.m_frictionSlip * dt;
      c.drive = wheel.m_engineForce * dt;
      c.brake = wheel.m_brake;
      contacts_.push_back(c);
    }
    for (int pass = 0; pass < kPasses; ++pass) {
      for (Contact& c : contacts_) {
        const btVector3 slip =
            chassis.getVelocityInLocalPoint(c.arm) - c.ground->getVelocityInLocalPoint(c.groundArm);
        btScalar side = c.sideImpulse - slip.dot(c.side) * c.sideMass;
        btScalar along = c.drive;
        if (c.brake > 0) {
          along =
              btClamped(c.forwardImpulse - slip.dot(c.forward) * c.forwardMass, -c.brake, c.brake);
        }
        const btScalar total = std::sqrt(side * side + along * along);
        c.skid = 1;
        if (total > c.grip) {
          c.skid = total > 0 ? c.grip / total : 1;
          side *= c.skid;
          along *= c.skid;
        }
        const btVector3 pushAlong = c.forward * (along - c.forwardImpulse);
        const btVector3 pushSide = c.side * (side - c.sideImpulse);
        chassis.applyImpulse(pushAlong, c.arm);
        chassis.applyImpulse(pushSide, c.sideArm);
        c.ground->applyImpulse(-(pushAlong + pushSide), c.groundArm);
        c.forwardImpulse = along;
        c.sideImpulse = side;
      }
    }
    for (const Contact& c : contacts_) getWheelInfo(c.wheel).m_skidInfo = c.skid;
  }

 private:
  static constexpr int kPasses = 4;
  btVector3 heldBack_{0, 0, 0};
  struct Contact {
    int wheel = 0;
    btRigidBody* ground = nullptr;
    btVector3 forward, side, arm, sideArm, groundArm;
    btScalar forwardMass = 0, sideMass = 0, grip = 0, drive = 0, brake = 0;
    btScalar forwardImpulse = 0, sideImpulse = 0, skid = 1;
  };
  std::vector<Contact> contacts_;
};

float clampInput(float v, float lo, float hi) {
  if (!std::isfinite(v)) return 0.0f;
  return std::clamp(v, lo, hi);
}

float nonNegative(float v, float fallback, const char* what) {
  if (std::isfinite(v) && v >= 0) return v;
  Log::error(std::string("physics: vehicle ") + what + " is unusable, using the default");
  return fallback;
}

}  // namespace

void PhysicsWorld::Impl::syncVehicle(Body& b) {
  if (b.vehicle == kNone) return;
  Vehicle& v = vehicles[b.vehicle];
  v.inWorld = b.inWorld && b.dynamic();
}

void PhysicsWorld::Impl::removeVehicleSlot(uint32_t vi) {
  Vehicle& v = vehicles[vi];
  bodies[v.body].vehicle = kNone;
  const uint32_t next = v.generation + 1;
  v = Vehicle{};
  v.generation = next == 0 ? 1 : next;
  freeVehicles.push_back(vi);
}

// Run by step() after gravity and forces are in the chassis velocity and before Bullet's step, so
// that the springs and tyres answer this step's gravity in this step: a parked car reads zero
// velocity between steps.
void PhysicsWorld::Impl::driveVehicles(float dt) {
  for (Vehicle& v : vehicles) {
    if (!v.live || !v.inWorld || !bodies[v.body].rb->isActive()) continue;
    const VehicleDesc& d = v.desc;
    const VehicleInput& in = v.input;
    int driven = 0;
    int held = 0;
    for (const WheelDesc& w : d.wheels) {
      driven += w.driven ? 1 : 0;
      held += w.handbrake ? 1 : 0;
    }
    const float wheels = static_cast<float>(d.wheels.size());
    // Bullet steers a positive angle from +Z towards +X, which is right in the game's frame.
    const float steer = in.steer * d.maxSteerAngle * kDegToRad;
    for (size_t i = 0; i < d.wheels.size(); ++i) {
      const WheelDesc& w = d.wheels[i];
      const int index = static_cast<int>(i);
      float brakeForce = in.brake * d.maxBrakeForce / wheels;
      if (in.handbrake && w.handbrake) brakeForce += d.handbrakeForce / static_cast<float>(held);
      float motor = w.driven ? in.throttle * d.maxMotorForce / static_cast<float>(driven) : 0.0f;
      // A braked wheel gets no motor force: the brake wins.
      if (brakeForce > 0) motor = 0;
      v.vehicle->setSteeringValue(w.steered ? steer : 0.0f, index);
      v.vehicle->applyEngineForce(motor, index);
      // Kept as the most impulse the brake may take out of the wheel's roll in one step.
      v.vehicle->setBrake(brakeForce * dt, index);
    }
    Body& b = bodies[v.body];
    Car& car = static_cast<Car&>(*v.vehicle);
    car.holdBack(b.useGravity ? gravity * dt * b.rb->getLinearFactor() : btVector3(0, 0, 0));
    car.updateVehicle(dt);
    car.giveBack();  // already done if the tyres ran; harmless then
  }
}

VehicleId PhysicsWorld::addVehicle(BodyId chassis, const VehicleDesc& desc) {
  Impl& w = *impl_;
  Body* b = w.getBody(chassis);
  if (!b) return {};
  assert(b->vehicle == kNone && "the body already has a vehicle");
  if (b->vehicle != kNone) w.removeVehicleSlot(b->vehicle);  // release builds: the new one wins
  uint32_t vi;
  if (!w.freeVehicles.empty()) {
    vi = w.freeVehicles.back();
    w.freeVehicles.pop_back();
  } else {
    vi = static_cast<uint32_t>(w.vehicles.size());
    w.vehicles.emplace_back();
  }
  Vehicle& v = w.vehicles[vi];
  v.live = true;
  v.body = chassis.index;
  v.desc = desc;
  VehicleDesc& d = v.desc;
  const VehicleDesc defaults;
  d.maxSteerAngle = nonNegative(d.maxSteerAngle, defaults.maxSteerAngle, "max steer angle");
  d.maxMotorForce = nonNegative(d.maxMotorForce, defaults.maxMotorForce, "max motor force");
  d.maxBrakeForce = nonNegative(d.maxBrakeForce, defaults.maxBrakeForce, "max brake force");
  d.handbrakeForce = nonNegative(d.handbrakeForce, defaults.handbrakeForce, "handbrake force");
  d.suspensionStiffness =
      nonNegative(d.suspensionStiffness, defaults.suspensionStiffness, "suspension stiffness");
  d.suspensionCompressionDamping = nonNegative(
      d.suspensionCompressionDamping, defaults.suspensionCompressionDamping, "compression damping");
  d.suspensionReboundDamping =
      nonNegative(d.suspensionReboundDamping, defaults.suspensionReboundDamping, "rebound damping");
  d.maxSuspensionTravel =
      nonNegative(d.maxSuspensionTravel, defaults.maxSuspensionTravel, "suspension travel");
  d.maxSuspensionForce =
      nonNegative(d.maxSuspensionForce, defaults.maxSuspensionForce, "max suspension force");
  d.tyreGrip = nonNegative(d.tyreGrip, defaults.tyreGrip, "tyre grip");
  d.rollInfluence = nonNegative(d.rollInfluence, defaults.rollInfluence, "roll influence");
  std::erase_if(d.wheels, [](const WheelDesc& wheel) {
    const bool ok = std::isfinite(wheel.position.x + wheel.position.y + wheel.position.z) &&
                    std::isfinite(wheel.radius) && wheel.radius > 0 &&
                    std::isfinite(wheel.suspensionRestLength) && wheel.suspensionRestLength >= 0;
    if (!ok) Log::error("physics: vehicle wheel with unusable position or size dropped");
    return !ok;
  });

  btRigidBody* rb = b->rb.get();
  v.raycaster = std::make_unique<WheelRaycaster>(w, *rb);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = d.suspensionStiffness;
  tuning.m_suspensionCompression = d.suspensionCompressionDamping;
  tuning.m_suspensionDamping = d.suspensionReboundDamping;
  tuning.m_maxSuspensionTravelCm = d.maxSuspensionTravel * 100.0f;
  tuning.m_frictionSlip = d.tyreGrip;
  tuning.m_maxSuspensionForce = d.maxSuspensionForce;
  v.vehicle = std::make_unique<Car>(tuning, rb, v.raycaster.get());
  v.vehicle->setCoordinateSystem(0, 1, 2);
  for (const WheelDesc& wheel : d.wheels) {
    // Axle along -X: with the ray pointing down, Bullet's wheel frame then rolls towards +Z.
    btWheelInfo& info =
        v.vehicle->addWheel(toBt(wheel.position), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            wheel.suspensionRestLength, wheel.radius, tuning, wheel.steered);
    info.m_rollInfluence = d.rollInfluence;
  }
  b->vehicle = vi;
  w.syncVehicle(*b);
  return {vi, v.generation};
}

void PhysicsWorld::removeVehicle(VehicleId id) {
  if (impl_->getVehicle(id)) impl_->removeVehicleSlot(id.index);
}

bool PhysicsWorld::alive(VehicleId vehicle) const {
  return impl_->findVehicle(vehicle) != nullptr;
}

void PhysicsWorld::setVehicleInput(VehicleId id, const VehicleInput& input) {
  Vehicle* v = impl_->getVehicle(id);
  if (!v) return;
  const VehicleInput before = v->input;
  v->input.throttle = clampInput(input.throttle, -1, 1);
  v->input.brake = clampInput(input.brake, 0, 1);
  v->input.steer = clampInput(input.steer, -1, 1);
  v->input.handbrake = input.handbrake;
  // A parked car asleep on a hill must roll when its brakes are let go.
  const bool changed = before.throttle != v->input.throttle || before.brake != v->input.brake ||
                       before.steer != v->input.steer || before.handbrake != v->input.handbrake;
  Body& b = impl_->bodies[v->body];
  if (b.inWorld && (changed || v->input.throttle != 0)) b.rb->activate(true);
}

VehicleInput PhysicsWorld::vehicleInput(VehicleId id) const {
  const Vehicle* v = impl_->getVehicle(id);
  return v ? v->input : VehicleInput{};
}

float PhysicsWorld::speedKmh(VehicleId id) const {
  const Vehicle* v = impl_->getVehicle(id);
  if (!v) return 0.0f;
  const btRigidBody& rb = *impl_->bodies[v->body].rb;
  const btVector3 forward = rb.getWorldTransform().getBasis().getColumn(2);
  return rb.getLinearVelocity().dot(forward) * 3.6f;
}

size_t PhysicsWorld::wheelCount(VehicleId id) const {
  const Vehicle* v = impl_->getVehicle(id);
  return v ? static_cast<size_t>(v->vehicle->getNumWheels()) : 0;
}

WheelState PhysicsWorld::wheel(VehicleId id, size_t index) const {
  Vehicle* v = impl_->getVehicle(id);
  if (!v) return {};
  assert(index < static_cast<size_t>(v->vehicle->getNumWheels()) && "wheel index out of range");
  if (index >= static_cast<size_t>(v->vehicle->getNumWheels())) return {};
  const int i = static_cast<int>(index);
  // Refreshing the wheel's pose also clears Bullet's record of the ground under it; that
  // record is what the last step found, so it is put back.
  btWheelInfo& info = v->vehicle->getWheelInfo(i);
  const btWheelInfo::RaycastInfo found = info.m_raycastInfo;
  v->vehicle->updateWheelTransform(i, false);
  info.m_raycastInfo = found;
  WheelState s;
  s.position = toRt(info.m_worldTransform.getOrigin());
  s.rotation = toRt(info.m_worldTransform.getRotation());
  s.grounded = info.m_raycastInfo.m_isInContact;
  s.suspensionLength = info.m_raycastInfo.m_suspensionLength;
  return s;
}

}  // namespace rt::phys
