/*
 * Eases the spin rate and the drawing camera's field of view each frame towards targets chosen by
 * the touch count, then orbits the vehicle root by that rate. Two or more touches count as idle,
 * like none.
 */
#include "util/weaponRotate.h"

#include <algorithm>

#include "platform/core/input.h"
#include "platform/core/look.h"
#include "platform/core/time.h"
#include "util/sceneRefs.h"

namespace {

// The camera that draws: the live one with the highest depth.
rt::Camera* mainCamera() {
  // Stays null when there is no camera; on equal depth the first one found wins.
  rt::Camera* best = nullptr;
  for (rt::Camera* c : rt::Engine::get().findAll<rt::Camera>())
    if (!best || c->depth > best->depth) best = c;
  return best;
}

}  // namespace

void weaponRotate::start() {
  sceneRefs::reportMissing(*this, {{"vehicleRoot", static_cast<bool>(vehicleRoot)}});
}

void weaponRotate::update() {
  const float dt = rt::Time::deltaTime();
  // Clamped to 1 so that a long frame lands on the target instead of overshooting it.
  const float t = rt::clamp01(kSpinEasing * dt);
  const float u = rt::clamp01(dt);
  const auto& touches = rt::Input::touches();
  rt::Camera* cam = mainCamera();
  if (touches.size() == 1) {
    const rt::Touch& finger = touches.front();
    // A resting finger holds the spin and the view as they are.
    if (finger.phase == rt::Touch::Phase::Moved) {
      // A 5-pixel drag counts as 2, so at gain 5 the target is 10; with dt 0.02 the rate rises
      // from 0 to 0.6.
      float step = std::clamp(finger.delta.x, -kMaxFingerStep, kMaxFingerStep);
      easeSpin(cameraRotateSpeed * step, t);
      if (cam) {
        float fov = std::clamp(cam->fieldOfView, kNarrowFov, kWideFov);
        cam->fieldOfView = fov + (kNarrowFov - fov) * u;
      }
    }
  } else {
    easeSpin(cameraRotateSpeed * kIdleShare, t);
    if (cam) cam->fieldOfView += (kWideFov - cam->fieldOfView) * u;
  }
  if (rt::GameObject* root = vehicleRoot.get())
    transform().rotateAround(root->transform().position(), rt::Vec3::up(), x);
}

RT_REFLECT(weaponRotate, rt::Component) {
  t.field("cameraRotateSpeed", &weaponRotate::cameraRotateSpeed);
  t.field("vehicleRoot", &weaponRotate::vehicleRoot);
  t.readOnly("x", &weaponRotate::spinRate);
}
