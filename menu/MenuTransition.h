// A short entrance for a menu panel, a dialog or a loading screen each time it is shown: its
// content slides in from an offset, a dimming picture fades up to its own alpha and a curtain
// fades away, all eased over `duration` seconds of game time. Nothing waits for it: the buttons
// work from the first frame (only where they are drawn moves), and with the clock stopped (time
// scale 0) the panel is simply shown at rest.
#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class MenuTransition : public rt::Component {
 public:
  float duration = 0.25f;  // seconds of game time
  // Where the content starts, in reference pixels from where it rests (+y is up).
  rt::Vec2 slide{0, -36};
  // The children that stay where they are (a full-screen backdrop); every other direct child
  // slides but `fade` and `curtain`.
  std::vector<rt::Handle<rt::GameObject>> keep;
  // A picture whose alpha rises from `fadeFrom` times its own to its own (the panel's dimming).
  rt::Handle<rt::Image> fade;
  float fadeFrom = 0;
  // A picture over everything that starts at `curtainAlpha` and fades away, then is hidden (a
  // loading screen's fade from dark; while it is up it takes the pointer, so not for buttons).
  rt::Handle<rt::Image> curtain;
  float curtainAlpha = 1;
  // Off for a panel that is already up when its scene starts (the loading screen brought it in).
  bool animateFirstShow = true;

  void onEnable() override;
  void onDisable() override;
  void update() override;

  bool running() const { return running_; }
  // How far the entrance has come, 0 to 1 (1 at rest).
  float progress() const { return running_ ? clamp01f(elapsed_ / duration) : 1.0f; }

 private:
  bool shownBefore_ = false;
  bool running_ = false;
  float elapsed_ = 0;
  rt::Vec2 applied_{0, 0};  // the offset the content carries now
  float fadeRest_ = 1;      // the dimming's own alpha

  static float clamp01f(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
  void apply(float eased);
  void finish();
  bool kept(const rt::GameObject& child) const;
};
