// What the game asks of the browser: quitting ends the page's main loop (the game then exits),
// an address opens in a new tab, the network is what the browser says (navigator.onLine), and
// the device's tilt comes from its orientation events. Built only for the browser.
#pragma once

#ifdef __EMSCRIPTEN__

#include <memory>
#include <string>

#include "platform/core/app.h"

struct SDL_Window;

namespace rt::desktop {

class WebApp : public AppServices {
 public:
  void quit() override { quitRequested_ = true; }
  // http and https only (openableUrl), in a new tab, without a way back to this page.
  bool openUrl(std::string_view url) override;
  std::string identifier() const override { return "com.roadtest.drivingschool"; }
  std::string version() const override { return ROADTEST_VERSION; }
  Reachability reachability() const override;
  void setSleepTimeout(int) override {}
  void setCursor(bool, bool) override {}
  void setQualityLevel(int index, bool) override { quality_ = index; }
  int qualityLevel() const override { return quality_; }
  void setSky(std::shared_ptr<const Material> sky) override { sky_ = std::move(sky); }
  std::shared_ptr<const Material> sky() const override { return sky_; }

  bool quitRequested() const { return quitRequested_; }
  void attach(SDL_Window*) {}
  void reapChildren() {}

  // Listens to the device's orientation; `steerDegrees` then follows it: how far the device is
  // rolled to the right as the player holds it (landscape or portrait), like a steering wheel.
  void watchTilt();
  bool tiltKnown() const { return tiltKnown_; }
  float steerDegrees() const { return steer_; }
  void setOrientation(double beta, double gamma, int screenAngle);

 private:
  bool quitRequested_ = false;
  int quality_ = 5;
  std::shared_ptr<const Material> sky_;
  bool tiltKnown_ = false;
  float steer_ = 0;
};

}  // namespace rt::desktop

#endif
