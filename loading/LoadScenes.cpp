/*
 * Starts a background load after a short delay and polls it once a frame, driving the bar and
 * caption. Activation is blocked until the load reports ready, then allowed once.
 */
#include "loading/LoadScenes.h"

#include <algorithm>

void LoadScenes::start() {
  if (rt::GameObject* button = ContinueButton.get()) button->setActive(false);
  startRoutine(loadStep());
}

void LoadScenes::ContinueLoadScene() {
  // Does nothing until loadStep has created the load.
  if (asyncLoad) asyncLoad->allowActivation = true;
}

rt::Routine LoadScenes::loadStep() {
  co_await rt::wait(kStartDelay);
  asyncLoad = rt::engine().loadSceneAsync(SceneName);
  asyncLoad->allowActivation = false;
  while (!asyncLoad->isDone()) {
    const float progress = asyncLoad->progress();
    // Progress is rescaled so the bar is full at the hold point: a reported 0.45 gives 0.45 / 0.9
    // = 0.5. The clamp keeps it at 1 when progress goes past 0.9.
    if (rt::FillImage* bar = loadingslider.get())
      bar->setFillAmount(std::clamp(progress / kReadyProgress, 0.0f, 1.0f));
    if (progress >= kReadyProgress) {
      if (!oneTime) {
        ContinueLoadScene();
        oneTime = true;
      }
      if (rt::GameObject* caption = Loadingtext.get()) caption->setActive(false);
    }
    co_await rt::nextFrame();
  }
}

RT_REFLECT(LoadScenes, rt::Component) {
  t.field("loadingslider", &LoadScenes::loadingslider);
  t.field("ContinueButton", &LoadScenes::ContinueButton);
  t.field("Loadingtext", &LoadScenes::Loadingtext);
  t.staticField("SceneName", &LoadScenes::SceneName);
  t.op("ContinueLoadScene", &LoadScenes::ContinueLoadScene);
}
