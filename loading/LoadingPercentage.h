// The percentage loader after the splash: fills its own bar at `speed` per second of game time and
// shows the percentage, then waits kHoldSeconds and loads the main menu in the background.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class LoadingPercentage : public rt::Component {
 public:
  static constexpr double kHoldSeconds = 10.0;

  static inline rt::Handle<LoadingPercentage> instance;  // nothing assigns it

  rt::Handle<rt::Label> PercentageCount;
  float speed = 0.1f;  // fill per second of game time

  void start() override;
  void update() override;

  float fill() const { return fill_; }
  int percentage() const { return PercentageCountint; }
  bool switching() const { return nextScene; }

 private:
  rt::Handle<rt::RectLayout> rectComponent;
  rt::Handle<rt::FillImage> imageComp;
  int PercentageCountint = 0;
  bool nextScene = false;
  float fill_ = 0;  // mirrored into imageComp; kept here so a loader without a bar still ends

  rt::Routine switchLater();
};
