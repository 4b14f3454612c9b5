// What the five timed loading screens share: a bar that fills at kFillRate per second of game
// time, the medium banner swapped for the small one once the bar passes kBannerSwapFill, and an
// end step, once, when it is full. The variants differ in how they start and in the end step.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class TimedLoadingScreen : public rt::Component {
 public:
  static constexpr float kFillRate = 0.2f;  // a full bar takes 5 s of game time
  static constexpr float kBannerSwapFill = 0.85f;

  rt::Handle<rt::FillImage> filBar;
  bool oneTime = false;  // the end step is done
  bool medium = false;   // the banner swap is done

  void update() override;

  // The bar's fill, kept here too so a screen without a bar still runs to its end.
  float fill() const { return fill_; }
  void setFill(float amount);

 protected:
  virtual void endStep() = 0;
  // The two ways a screen starts when shown; each banner call is skipped without an ad handler.
  // At the pace the game has: empty bar, medium banner up, small banner 1 down.
  void beginAtCurrentPace();
  // From a paused game too: time scale 1, empty bar, small banner 1 down, medium banner up.
  void beginRunning();

 private:
  float fill_ = 0;
};
