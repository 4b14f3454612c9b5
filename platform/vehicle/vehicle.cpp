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

float clampUnit(float v) {
  return std::clamp(v, -1.0f, 1.0f);
}
}  // namespace

void CarController::start() {
  build();
}

void CarController::build() {
  auto* w = physWorld();
  body_ = getComponent<Rigidbody>();
  if (!w || !body_ || !w->alive(body_->id())) return;
  if (w->alive(vehicle_)) return;
  phys::VehicleDesc d;
  for (auto& ws : wheels) {
    GameObject* wo = ws.wheel.get();
    if (!wo) continue;
    phys::WheelDesc wd;
    // The mount point sits one rest length above the wheel's centre at rest.
    Vec3 local = transform().inverseTransformPoint(wo->transform().position());
    wd.position = local + Vec3{0, suspensionRestLength, 0};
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
  d.maxMotorForce = motorForce;
  d.maxBrakeForce = brakeForce;
  d.suspensionStiffness = suspensionStiffness;
  vehicle_ = w->addVehicle(body_->id(), d);
}

void CarController::readPlayerInput() {
  bool gas = Input::held("throttle");
  if (!gas)
    for (GasPedal* p : Engine::get().findAll<GasPedal>())
      if (p->pressed) gas = true;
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
  steerInput = clampUnit(steer);
  handbrakeInput = Input::held("handbrake");
}

void CarController::fixedUpdate() {
  auto* w = physWorld();
  if (!w) return;
  if (!w->alive(vehicle_)) build();
  if (!w->alive(vehicle_)) return;
  if (playerControlled) readPlayerInput();
  phys::VehicleInput in;
  bool drives = engineRunning && canControl;
  in.throttle = drives ? clampUnit(throttleInput) : 0.0f;
  if (drives && speed() >= maxSpeedKmh && in.throttle * forwardSpeedKmh() > 0) in.throttle = 0;
  in.brake = canControl ? std::clamp(brakeInput, 0.0f, 1.0f) : 0.0f;
  in.steer = canControl ? clampUnit(steerInput) : 0.0f;
  in.handbrake = handbrakeInput;
  w->setVehicleInput(vehicle_, in);
}

void CarController::lateUpdate() {
  // Wheels follow the suspension and spin for the eye.
  auto* w = physWorld();
  if (!w || !w->alive(vehicle_)) return;
  size_t n = std::min(w->wheelCount(vehicle_), wheels.size());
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
  return w && w->alive(vehicle_) ? w->speedKmh(vehicle_) : 0.0f;
}

float CarController::speed() const {
  return std::fabs(forwardSpeedKmh());
}

void CarController::onDisable() {
  if (auto* w = physWorld(); w && w->alive(vehicle_)) w->setVehicleInput(vehicle_, {});
}

void CarController::onDestroy() {
  if (auto* w = physWorld(); w && w->alive(vehicle_)) w->removeVehicle(vehicle_);
  vehicle_ = {};
}

CarController* findPlayerCar() {
  CarController* any = nullptr;
  for (CarController* c : Engine::get().findAll<CarController>()) {
    if (c->playerControlled) return c;
    if (!any) any = c;
  }
  return any;
}

CarController* Dashboard::playerCar() const {
  for (CarController* c : Engine::get().findAll<CarController>())
    if (c->playerControlled) return c;
  return nullptr;
}

void ChaseCamera::lateUpdate() {
  GameObject* t = target.get();
  if (!t) {
    for (CarController* c : Engine::get().findAll<CarController>())
      if (c->playerControlled) {
        t = &c->gameObject();
        break;
      }
  }
  if (!t) return;
  Transform& me = transform();
  const Transform& tt = t->transform();
  Vec3 back = tt.forward();
  back.y = 0;
  back = back.length() > 1e-4f ? back.normalized() : Vec3::forward();
  Vec3 wanted = tt.position() - back * distance + Vec3{0, height, 0};
  float k = placed_ ? std::clamp(smoothing * Time::deltaTime(), 0.0f, 1.0f) : 1.0f;
  placed_ = true;
  me.setPosition(lerp(me.position(), wanted, k));
  me.lookAt(tt.position() + Vec3{0, lookHeight, 0});
  float speedKmh = 0;
  if (auto* car = t->getComponent<CarController>()) speedKmh = car->speed();
  float f = std::clamp(speedKmh / std::max(1.0f, fovFullSpeedKmh), 0.0f, 1.0f);
  float lo = std::min(thirdPersonMinFov, thirdPersonMaxFov);
  float hi = std::max(thirdPersonMinFov, thirdPersonMaxFov);
  Camera* cam = getComponent<Camera>();
  if (!cam) cam = gameObject().getComponentInChildren<Camera>();
  if (cam) cam->fieldOfView = lo + (hi - lo) * f;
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
  t.field("throttleInput", &CarController::throttleInput);
  t.field("brakeInput", &CarController::brakeInput);
  t.field("steerInput", &CarController::steerInput);
  t.readOnly("speed", &CarController::speed);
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
}

RT_REFLECT(Dashboard, Component) {}

}  // namespace rt
