/*
 * Starts a routine by its registered name; it waits, then loads a scene by index.
 */
#include "loading/SplashPanel.h"

void SplashPanel::start() {
  startRoutine("LoadNextScene");
}

rt::Routine SplashPanel::LoadNextScene() {
  co_await rt::wait(kShowSeconds);
  rt::engine().loadScene(kNextScene);
}

RT_REFLECT(SplashPanel, rt::Component) {
  t.routine("LoadNextScene", &SplashPanel::LoadNextScene);
}
