/*
 * Runs the shared loading bar, then swaps itself for another panel.
 */
#include "loading/FakeLoadingScreen.h"

#include "platform/core/log.h"

void FakeLoadingScreen::onEnable() {
  beginRunning();
}

void FakeLoadingScreen::onDisable() {
  // The base class sets these once per run. Left true, they would block the banner swap and the
  // end step on the next showing.
  oneTime = false;
  medium = false;
}

void FakeLoadingScreen::endStep() {
  if (rt::GameObject* panel = Screen.get())
    panel->setActive(true);
  else
    rt::Log::error("FakeLoadingScreen on \"" + gameObject().path() + "\": Screen is not set");
  gameObject().setActive(false);
}

RT_REFLECT(FakeLoadingScreen, TimedLoadingScreen) {
  t.field("Screen", &FakeLoadingScreen::Screen);
}
