// A real background load of SceneName, held back at 0.9 until it is ready and then let through.
#pragma once

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class LoadScenes : public rt::Component {
 public:
  static constexpr double kStartDelay = 0.4;
  static constexpr float kReadyProgress = 0.9f;  // where a held-back load stops

  rt::Handle<rt::FillImage> loadingslider;  // optional
  rt::Handle<rt::GameObject> ContinueButton;
  rt::Handle<rt::GameObject> Loadingtext;
  static inline std::string SceneName;  // set by whoever opens the loader

  void start() override;
  void ContinueLoadScene();

 private:
  std::shared_ptr<rt::SceneLoad> asyncLoad;
  bool oneTime = false;

  rt::Routine loadStep();
};
