// Runs its actions each time the app comes back from the background (not when it starts). The
// splash scene binds the app-open ad's showAppOpen to it.
#pragma once

#include "platform/core/action.h"
#include "platform/core/engine.h"

class AppResumeEvent : public rt::Component {
 public:
  rt::ActionList onResume;  // editor setting

  void onAppPause(bool paused) override;
};
