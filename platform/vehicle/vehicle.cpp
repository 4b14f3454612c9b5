/*
 * Drives cars on the physics layer's vehicles and films them. A car builds its physics vehicle
 * from its wheels once the body exists; each fixed step then turns player or code input into
 * limited throttle, brake and steering, and the late update copies the simulated wheels back to
 * their objects. The chase camera also works in the late update, reading the car's position and
 * speed. Access to the physics goes through a world that may be absent and a vehicle id that may
 * be dead, so both are checked before use.
 */
#include "platform/vehicle/vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/bodies/physics_system.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/look.h"
#include "platform/core/time.h"

namespace rt {

// An unknown mode is logged and the current one kept, so readPlayerInput can treat its default
// case as mode 2.
void MobileControls::setMode(int m) {
  if (m < 0 || m > 2) {
    Log::error("mobile control mode " + std::to_string(m) + " does not exist (0, 1 or 2)");
    return;
  }
  mode_ = m;
}

namespace {
phys::PhysicsWorld* physWorld() {
  auto* s = PhysicsSystem::current();
  return s ? &s->world() : nullptr;
}

// The layer the cars' bodies are on (the car templates' colliders): the camera's ray looks
// through them.
constexpr uint32_t kCarLayer = 2;

float clampUnit(float v) {
  return std::clamp(v, -1.0f, 1.0f);
}
}  // namespace

void CarController::start() {
  build();
}

// Does nothing while the vehicle is alive, so it can be called again until the physics world and
// the body are ready. The tuning is handed over here once: a later change to brakeForce or
// tyreGrip, for example, reaches the physics only when a new vehicle is built.
void CarController::build() {
  auto* w = physWorld();
  body_ = getComponent<Rigidbody>();
  if (!w || !body_ || !w->alive(body_->id())) return;
  if (w->alive(vehicle_)) return;
  phys::VehicleDesc d;
  // Start beyond any real position, so the first wheel found sets both.
  float front = -1e9f, rear = 1e9f;
  for (auto& ws : wheels) {
    GameObject* wo = ws.wheel.get();
    // A wheel without an object gets no physics wheel; lateUpdate skips the same entries to keep
    // the two lists in step.
    if (!wo) continue;
    phys::WheelDesc wd;
    // The mount point sits one rest length above the wheel's centre at rest.
    Vec3 local = transform().inverseTransformPoint(wo->transform().position());
    wd.position = local + Vec3{0, suspensionRestLength, 0};
    front = std::max(front, local.z);
    rear = std::min(rear, local.z);
    wd.radius = ws.radius;
    wd.suspensionRestLength = suspensionRestLength;
    wd.steered = ws.steered;
    wd.driven = ws.driven;
    wd.handbrake = ws.handbrake;
    d.wheels.push_back(wd);
  }
  if (d.wheels.empty()) {
    Log::error("car \"" + gameObject().path() + "\" has no wheels; it cannot drive");
    return;
  }
  d.maxSteerAngle = maxSteerAngle;
  // With the defaults this is 4000 N x 1.3 = 5200 N.
  d.maxMotorForce = driveForceAt(0, true);  // the boost's pull; throttle gives a share of it
  d.maxBrakeForce = brakeForce;
  d.suspensionStiffness = suspensionStiffness;
  d.tyreGrip = tyreGrip;
  // Wheels too close together to give a usable axle distance leave the previous wheelbase, at
  // first the default.
  if (front - rear > 0.5f) wheelbase_ = front - rear;
  vehicle_ = w->addVehicle(body_->id(), d);
}

// Overwrites throttle, brake, steering and handbrake on each call, so values set by code last only
// on cars that are not player-controlled.
void CarController::readPlayerInput() {
  bool gas = Input::held("throttle");
  // Returning true ends the visit, so a pressed pedal is not overruled by a later one that is up.
  if (!gas) Engine::get().visitAll<GasPedal>([&](GasPedal* p) { return gas = p->pressed; });
  bool brake = Input::held("brake");
  float fwd = forwardSpeedKmh();
  throttleInput = gas ? 1.0f : 0.0f;
  brakeInput = 0;
  if (brake) {
    // Brake while rolling forwards, reverse once (nearly) stopped.
    if (fwd > 2.0f)
      brakeInput = 1;
    else
      throttleInput = gas ? 0.0f : -0.6f;
  }
  float steer = Input::axis("steer");
  switch (MobileControls::mode()) {
    case 0:
      steer += Input::axis("touchSteer");
      break;
    case 1:
      steer += Input::axis("tilt");
      break;
    default:
      steer += Input::axis("wheel");
      break;
  }
  // The keyboard and the mobile axis are added, so their sum can leave -1..1.
  steerInput = clampUnit(steer);
  handbrakeInput = Input::held("handbrake");
}

float CarController::steerLimitDeg() const {
  float lock = std::max(0.0f, maxSteerAngle);
  float v = speed() / 3.6f;
  if (steerGripAccel <= 0 || v < 0.5f) return lock;
  // A turn of radius r = wheelbase / tan(angle) pulls v² / r sideways.
  float cut = std::atan(wheelbase_ * steerGripAccel / (v * v)) * kRadToDeg;
  return std::min(lock, cut);
}

float CarController::driveForceAt(float kmh, bool boosting) const {
  float gain = boosting ? 1 + std::max(0.0f, boostShare) : 1.0f;
  float force = std::max(0.0f, motorForce) * gain;
  float v = std::fabs(kmh) / 3.6f;
  // Power is force times speed, so the pull is capped at power / v. With the defaults and no
  // boost, 144 km/h (40 m/s) allows 110000 / 40 = 2750 N instead of 4000. The gain scales both
  // force and power, so the cap starts at the same speed with boost, about 99 km/h. Near
  // standstill the cap is skipped to avoid dividing by almost zero.
  if (enginePowerKw > 0 && v > 0.1f) force = std::min(force, enginePowerKw * 1000 * gain / v);
  return force;
}

void CarController::fixedUpdate() {
  auto* w = physWorld();
  if (!w) return;
  // Covers a car whose world or body was not ready at start, or whose vehicle has since gone.
  if (!w->alive(vehicle_)) build();
  if (!w->alive(vehicle_)) return;
  if (playerControlled) readPlayerInput();
  float dt = Time::fixedDeltaTime();
  phys::VehicleInput in;
  bool drives = engineRunning && canControl;
  float fwd = forwardSpeedKmh();
  float throttle = drives ? clampUnit(throttleInput) : 0.0f;
  float top = maxSpeedKmh + (boostInput ? std::max(0.0f, boostExtraKmh) : 0.0f);
  // At the limit the pull is cut rather than the speed set, so a car already faster, as when the
  // boost ends, slows down gradually.
  if (throttle > 0 && fwd >= top) throttle = 0;
  if (throttle < 0 && -fwd >= reverseMaxKmh) throttle = 0;
  // The physics takes the pull as a share of its most; the engine's curve decides the share.
  in.throttle = throttle * std::min(1.0f, driveForceAt(fwd, boostInput && throttle > 0) /
                                              std::max(1.0f, driveForceAt(0, true)));
  float brake = canControl ? std::clamp(brakeInput, 0.0f, 1.0f) : 0.0f;
  // A closed throttle in gear holds the car back a little.
  if (engineRunning && throttle == 0 && brake == 0 && std::fabs(fwd) > 1.0f)
    brake = std::min(1.0f, engineBrakeForce / std::max(1.0f, brakeForce));
  in.brake = brake;
  // The wheels follow the asked-for steering at their own pace, faster back towards centre.
  float want = canControl ? clampUnit(steerInput) : 0.0f;
  // Steering across to the other side counts as returning until the wheels pass the centre,
  // because the signs differ; from dead centre any request is outwards.
  bool outwards = std::fabs(want) > std::fabs(steerNow_) && want * steerNow_ >= 0;
  float seconds = outwards ? steerInSeconds : steerOutSeconds;
  // A rate of 2 spans the whole way from -1 to 1, so the wheels arrive in one step. On the ramp, a
  // 0.02 s step with 0.3 s to full lock moves them by about 0.067.
  float rate = seconds > 0 && (playerControlled || rampCodeSteering) ? dt / seconds : 2.0f;
  steerNow_ += std::clamp(want - steerNow_, -rate, rate);
  // The speed cut is applied after the ramp and not stored in steerNow_, so the lock opens again
  // by itself as the car slows.
  in.steer = clampUnit(appliedSteer());
  in.handbrake = handbrakeInput;
  w->setVehicleInput(vehicle_, in);
}

void CarController::lateUpdate() {
  // Wheels follow the suspension and spin for the eye.
  auto* w = physWorld();
  if (!w || !w->alive(vehicle_)) return;
  size_t n = std::min(w->wheelCount(vehicle_), wheels.size());
  // i walks the setup entries and k the physics wheels; k advances only for entries with an
  // object, matching the order build() added them.
  for (size_t i = 0, k = 0; i < wheels.size() && k < n; ++i) {
    GameObject* wo = wheels[i].wheel.get();
    if (!wo) continue;
    phys::WheelState st = w->wheel(vehicle_, k++);
    wo->transform().setPosition(st.position);
    wo->transform().setRotation(st.rotation);
  }
}

float CarController::forwardSpeedKmh() const {
  auto* w = physWorld();
  // Reads 0 until the vehicle exists, which also gives steerLimitDeg the full lock.
  return w && w->alive(vehicle_) ? w->speedKmh(vehicle_) : 0.0f;
}

float CarController::speed() const {
  return std::fabs(forwardSpeedKmh());
}

void CarController::onDisable() {
  // fixedUpdate is what refreshes the input, so without this reset the last throttle and steering
  // would stay in force.
  if (auto* w = physWorld(); w && w->alive(vehicle_)) w->setVehicleInput(vehicle_, {});
}

void CarController::onDestroy() {
  // The world or the vehicle may already be gone, so both are checked before removal.
  if (auto* w = physWorld(); w && w->alive(vehicle_)) w->removeVehicle(vehicle_);
  vehicle_ = {};
}

namespace {
// A walk over the cars alone (the engine indexes components by class), cheap every frame.
CarController* firstPlayerDriven() {
  CarController* found = nullptr;
  Engine::get().visitAll<CarController>([&](CarController* c) {
    if (c->playerControlled) found = c;
    // True stops the visit at the first match.
    return found != nullptr;
  });
  return found;
}
}  // namespace

CarController* findPlayerCar() {
  CarController* player = firstPlayerDriven();
  return player ? player : Engine::get().findFirst<CarController>();
}

CarController* Dashboard::playerCar() const {
  // Unlike findPlayerCar, this does not fall back to a car that is not player-driven.
  return firstPlayerDriven();
}

void ChaseCamera::nextView() {
  // Clamped first because view is a public field that may hold any number: 9 counts as High and
  // wraps to Chase, -5 counts as Chase and moves to CloseChase.
  view = (std::clamp(view, 0, ViewCount - 1) + 1) % ViewCount;
}

void ChaseCamera::onEnable() {
  // Makes the next chase frame snap into place instead of springing from where the camera was
  // before.
  placed_ = false;
}

void ChaseCamera::update() {
  if (cycleViews && Input::pressed("cameraView")) nextView();
}

void ChaseCamera::lateUpdate() {
  GameObject* t = target.get();
  if (!t)
    if (CarController* c = firstPlayerDriven()) t = &c->gameObject();
  if (!t) return;
  Transform& me = transform();
  const Transform& tt = t->transform();
  float dt = Time::deltaTime();
  Vec3 heading = tt.forward();
  heading.y = 0;
  // A car pointing straight up or down has no level heading, and normalizing a near-zero vector
  // would be meaningless.
  heading = heading.length() > 1e-4f ? heading.normalized() : Vec3::forward();
  float speedKmh = 0;
  float forwardKmh = 0;
  if (auto* car = t->getComponent<CarController>()) {
    speedKmh = car->speed();
    forwardKmh = car->forwardSpeedKmh();
  }
  // With the defaults, 60 km/h is halfway, giving a field of view of 60. The divisor is kept at 1
  // or more.
  float f = std::clamp(speedKmh / std::max(1.0f, fovFullSpeedKmh), 0.0f, 1.0f);
  float lo = std::min(thirdPersonMinFov, thirdPersonMaxFov);
  float hi = std::max(thirdPersonMinFov, thirdPersonMaxFov);
  Camera* cam = getComponent<Camera>();
  if (!cam) cam = gameObject().getComponentInChildren<Camera>();
  if (cam) cam->fieldOfView = lo + (hi - lo) * f;

  if (view == Hood) {
    // Fixed to the car: the eye sits above the bonnet and looks along the car.
    me.setPosition(tt.transformPoint(hoodOffset));
    me.setRotation(tt.rotation());
    // Leaving the hood view then snaps to the chase position, as the spring's stored offset is out
    // of date by that time.
    placed_ = false;
    return;
  }
  // Any view number without a case of its own uses these plain chase distances.
  float away = distance, up = height;
  if (view == CloseChase) {
    away = distance * 0.6f;
    up = height * 0.7f;
  } else if (view == High) {
    away = distance * 1.5f;
    up = height * 3.5f;
  }
  // With the defaults, the chase view at 100 km/h sits 6.5 + 2.5 = 9 m behind.
  away += std::max(0.0f, distancePerKmh) * speedKmh;
  Vec3 wanted = -heading * away + Vec3{0, up, 0};
  // Aim ahead of the car, in the direction it travels (behind it while reversing).
  float ahead = std::clamp(forwardKmh / 3.6f * std::max(0.0f, lookAheadSeconds),
                           -maxLookAhead * 0.3f, maxLookAhead);
  Vec3 aheadWanted = heading * ahead;
  if (!placed_) {
    offset_ = wanted;
    offsetVel_ = {};
    aheadNow_ = aheadWanted;
    placed_ = true;
  } else if (dt > 0) {
    // A critically damped spring: no overshoot, and the same feel at any frame rate.
    float w = std::max(0.1f, smoothing);
    // x is the distance from the wanted offset. The lines below are the exact solution of the
    // spring over dt, so a long frame cannot make it overshoot through step error.
    Vec3 x = offset_ - wanted;
    Vec3 v = offsetVel_;
    Vec3 tmp = (v + x * w) * dt;
    float e = std::exp(-w * dt);
    offsetVel_ = (v - tmp * w) * e;
    offset_ = wanted + (x + tmp) * e;
    aheadNow_ = lerp(aheadNow_, aheadWanted, std::clamp(w * 0.5f * dt, 0.0f, 1.0f));
  }
  Vec3 pivot = tt.position() + Vec3{0, lookHeight, 0};
  // Only this local eye is pulled in by walls; offset_ keeps the unobstructed place, so the camera
  // returns as soon as the way is clear.
  Vec3 eye = tt.position() + offset_;
  // Nothing solid between the car and the camera.
  if (auto* physics = PhysicsSystem::current()) {
    Vec3 ray = eye - pivot;
    float length = ray.length();
    if (length > 0.5f) {
      Vec3 dir = ray * (1 / length);
      // The mask is every layer bit except the cars'. The ray runs 0.3 m past the eye to catch a
      // wall just behind it.
      if (auto hit = physics->world().raycast(pivot, dir, length + 0.3f, ~kCarLayer)) {
        // Stops 0.3 m short of the surface, so a wall 4 m away puts the eye at 3.7 m, but never
        // closer than 0.5 m to the pivot.
        float keep = std::max(0.5f, hit->distance - 0.3f);
        eye = pivot + dir * keep;
      }
    }
  }
  me.setPosition(eye);
  me.lookAt(pivot + aheadNow_);
}

RT_RECORD(WheelSetup) {
  t.field("wheel", &WheelSetup::wheel);
  t.field("radius", &WheelSetup::radius);
  t.field("steered", &WheelSetup::steered);
  t.field("driven", &WheelSetup::driven);
  t.field("handbrake", &WheelSetup::handbrake);
}

RT_REFLECT(GasPedal, Component) {
  t.field("pressed", &GasPedal::pressed);
  t.op("press", &GasPedal::press);
  t.op("release", &GasPedal::release);
}

RT_REFLECT(CarController, Component) {
  t.field("engineRunning", &CarController::engineRunning);
  t.field("canControl", &CarController::canControl);
  t.field("playerControlled", &CarController::playerControlled);
  t.field("wheels", &CarController::wheels);
  t.field("maxSteerAngle", &CarController::maxSteerAngle);
  t.field("motorForce", &CarController::motorForce);
  t.field("brakeForce", &CarController::brakeForce);
  t.field("maxSpeedKmh", &CarController::maxSpeedKmh);
  t.field("suspensionRestLength", &CarController::suspensionRestLength);
  t.field("suspensionStiffness", &CarController::suspensionStiffness);
  t.field("tyreGrip", &CarController::tyreGrip);
  t.field("enginePowerKw", &CarController::enginePowerKw);
  t.field("engineBrakeForce", &CarController::engineBrakeForce);
  t.field("reverseMaxKmh", &CarController::reverseMaxKmh);
  t.field("steerInSeconds", &CarController::steerInSeconds);
  t.field("steerOutSeconds", &CarController::steerOutSeconds);
  t.field("steerGripAccel", &CarController::steerGripAccel);
  t.field("boostShare", &CarController::boostShare);
  t.field("boostExtraKmh", &CarController::boostExtraKmh);
  t.field("boostInput", &CarController::boostInput);
  t.field("rampCodeSteering", &CarController::rampCodeSteering);
  t.field("throttleInput", &CarController::throttleInput);
  t.field("brakeInput", &CarController::brakeInput);
  t.field("steerInput", &CarController::steerInput);
  // Both are worked out from the live vehicle on each read, so there is no stored value to write.
  t.readOnly("speed", &CarController::speed);
  t.readOnly("appliedSteer", &CarController::appliedSteer);
  t.op("startEngine", &CarController::startEngine);
  t.op("stopEngine", &CarController::stopEngine);
}

RT_REFLECT(ChaseCamera, Component) {
  t.field("target", &ChaseCamera::target);
  t.field("distance", &ChaseCamera::distance);
  t.field("height", &ChaseCamera::height);
  t.field("lookHeight", &ChaseCamera::lookHeight);
  t.field("smoothing", &ChaseCamera::smoothing);
  t.field("thirdPersonMinFov", &ChaseCamera::thirdPersonMinFov);
  t.field("thirdPersonMaxFov", &ChaseCamera::thirdPersonMaxFov);
  t.field("fovFullSpeedKmh", &ChaseCamera::fovFullSpeedKmh);
  t.field("distancePerKmh", &ChaseCamera::distancePerKmh);
  t.field("lookAheadSeconds", &ChaseCamera::lookAheadSeconds);
  t.field("maxLookAhead", &ChaseCamera::maxLookAhead);
  t.field("hoodOffset", &ChaseCamera::hoodOffset);
  t.field("view", &ChaseCamera::view);
  t.field("cycleViews", &ChaseCamera::cycleViews);
  t.op("nextView", &ChaseCamera::nextView);
}

RT_REFLECT(Dashboard, Component) {}

}  // namespace rt
