/*
 * Shows the menu's car and steers the camera between two views, both driven by whether
 * showroomPanel is live. start() places the stored car, sets blend_ to the end that matches the
 * panel and poses the camera. From then on lateUpdate() moves blend_ and swayTime_ along, and
 * placeCamera() works out the whole pose anew from those two, so no error builds up in the camera.
 * The car is held in the showroom's newCar, so car() follows whatever the showroom puts there.
 */
#include "menu/MenuBackdrop.h"

#include <cmath>
#include <string>

#include "data/PrefKeys.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "util/Rotate.h"

void MenuBackdrop::start() {
  placeStoredCar();
  const rt::GameObject* panel = showroomPanel.get();
  // Beginning at one end or the other spares the first frame an ease across the room.
  blend_ = panel && panel->live() ? 1.0f : 0.0f;
  placeCamera();
}

rt::GameObject* MenuBackdrop::car() const {
  const CarsManager* shop = showroom.get();
  return shop ? shop->newCar.get() : nullptr;
}

void MenuBackdrop::placeStoredCar() {
  CarsManager* shop = showroom.get();
  if (!shop) {
    rt::Log::error("MenuBackdrop on \"" + gameObject().path() + "\": showroom is not set");
    return;
  }
  // An empty catalogue has to stop here, as the fallback to car 0 below would index past its end.
  if (shop->newCar || shop->carsStatsValue.empty()) return;  // the showroom already shows one
  rt::GameObject* point = carPoint.get();
  if (!point) {
    rt::Log::error("MenuBackdrop on \"" + gameObject().path() + "\": carPoint is not set");
    return;
  }
  int id = rt::Prefs::getInt(PrefKeys::Car, 0);
  // The showroom says what is wrong with a stored car out of range when it opens; here car 0,
  // which every player owns, stands in.
  if (id < 0 || id >= static_cast<int>(shop->carsStatsValue.size())) id = 0;
  const CarStats& stats = shop->carsStatsValue[static_cast<size_t>(id)];
  if (stats.CarModel.empty()) return;
  rt::GameObject* model = rt::engine().instantiate(
      stats.CarModel.name, point->transform().position(), point->transform().rotation());
  if (!model) return;
  // The car starts at rest; lateUpdate() switches the turning on while the panel is live.
  if (auto* turn = model->getComponent<Rotate>()) turn->setEnabled(false);
  shop->newCar = model;
}

void MenuBackdrop::lateUpdate() {
  const rt::GameObject* panel = showroomPanel.get();
  const bool inShowroom = panel && panel->live();
  // The car turns only on the showroom's turntable; elsewhere it rests where it stopped, so it
  // turns on from there when the showroom opens again.
  if (rt::GameObject* shown = car())
    if (auto* turn = shown->getComponent<Rotate>(); turn && turn->enabled() != inShowroom)
      turn->setEnabled(inShowroom);
  const float dt = rt::Time::deltaTime();
  const float target = inShowroom ? 1.0f : 0.0f;
  // A stopped clock would leave the blend stuck part way, and a blendSeconds of 0 would divide by
  // zero, so both jump to the target.
  if (rt::Time::timeScale() <= 0 || !(blendSeconds > 0)) {
    blend_ = target;
  } else {
    // The share of the whole blend this frame covers: 0.03 s of 0.3 s moves it by 0.1, and fmin
    // and fmax stop it at the target.
    const float step = dt / blendSeconds;
    blend_ = blend_ < target ? std::fmin(target, blend_ + step) : std::fmax(target, blend_ - step);
  }
  swayTime_ += dt;
  placeCamera();
}

void MenuBackdrop::placeCamera() {
  rt::GameObject* cam = viewCamera.get();
  if (!cam) return;
  // With the default 30 seconds, a swayTime_ of 7.5 gives phase 0.25, where the sine is 1 and the
  // sway its full 20 degrees. A swaySeconds of 0 holds the camera still.
  const double phase = swaySeconds > 0 ? swayTime_ / swaySeconds : 0;
  const float sway = swayDegrees * static_cast<float>(std::sin(2 * rt::kPi * phase));
  const rt::Quat swing = rt::Quat::angleAxis(sway, {0, 1, 0});
  // Turning the offset from the pivot keeps the camera's distance, and the same swing on its look
  // keeps the pivot at the same place in the picture.
  const rt::Vec3 stageEye = pivot + swing * (stagePosition - pivot);
  const rt::Quat stageLook = swing * rt::Quat::euler(stageAngles);
  const float e = blend_ * blend_ * (3 - 2 * blend_);  // eased both ways
  cam->transform().setPosition(rt::lerp(stageEye, showroomPosition, e));
  cam->transform().setRotation(rt::slerp(stageLook, rt::Quat::euler(showroomAngles), e));
}

RT_REFLECT(MenuBackdrop, rt::Component) {
  t.field("showroom", &MenuBackdrop::showroom);
  t.field("carPoint", &MenuBackdrop::carPoint);
  t.field("viewCamera", &MenuBackdrop::viewCamera);
  t.field("showroomPanel", &MenuBackdrop::showroomPanel);
  t.field("stagePosition", &MenuBackdrop::stagePosition);
  t.field("stageAngles", &MenuBackdrop::stageAngles);
  t.field("showroomPosition", &MenuBackdrop::showroomPosition);
  t.field("showroomAngles", &MenuBackdrop::showroomAngles);
  t.field("pivot", &MenuBackdrop::pivot);
  t.field("swayDegrees", &MenuBackdrop::swayDegrees);
  t.field("swaySeconds", &MenuBackdrop::swaySeconds);
  t.field("blendSeconds", &MenuBackdrop::blendSeconds);
}
