/*
 * Advances its own fill value each frame and mirrors it into the bar and the percentage label.
 * Reaching full starts one delayed routine that loads the main menu.
 */
#include "loading/LoadingPercentage.h"

#include <cmath>
#include <string>

#include "data/SceneNames.h"
#include "platform/core/math.h"
#include "platform/core/time.h"

void LoadingPercentage::start() {
  rectComponent = getComponent<rt::RectLayout>();
  imageComp = getComponent<rt::FillImage>();
  fill_ = 0;
  if (rt::FillImage* bar = imageComp.get()) bar->setFillAmount(0);
  nextScene = false;
}

void LoadingPercentage::update() {
  // The exact comparison works because clamp01 caps the value at 1. The speed must be above 0, or
  // the screen never finishes.
  if (fill_ != 1.0f) {
    fill_ = rt::clamp01(fill_ + rt::Time::deltaTime() * speed);
    if (rt::FillImage* bar = imageComp.get()) bar->setFillAmount(fill_);
    // Halves go to the even neighbour (nearbyint under the default rounding mode).
    PercentageCountint = static_cast<int>(std::nearbyint(fill_ * 100.0f));
    if (rt::Label* label = PercentageCount.get()) label->text = std::to_string(PercentageCountint);
  }
  // nextScene keeps later frames from starting the routine again during the hold.
  if (fill_ == 1.0f && !nextScene) {
    nextScene = true;
    startRoutine(switchLater());
  }
}

rt::Routine LoadingPercentage::switchLater() {
  co_await rt::wait(kHoldSeconds);
  rt::engine().loadSceneAsync(SceneNames::MainMenu);
}

RT_REFLECT(LoadingPercentage, rt::Component) {
  t.staticField("instance", &LoadingPercentage::instance);
  t.field("PercentageCount", &LoadingPercentage::PercentageCount);
  t.field("speed", &LoadingPercentage::speed);
}
