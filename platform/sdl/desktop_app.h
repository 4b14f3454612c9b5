// What the game asks of the desktop: quitting closes the window, addresses open in the desktop's
// browser, the network is read from the machine's interfaces, the screen saver and the cursor
// follow the game's wishes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/app.h"

struct SDL_Window;

namespace rt::desktop {

class DesktopApp : public AppServices {
 public:
  // Starts a program with these arguments, without a shell; returns its process id or -1.
  using Spawner = std::function<pid_t(const std::vector<std::string>& argv)>;

  DesktopApp();

  void quit() override { quitRequested_ = true; }
  // http and https only; the address openableUrl() accepted is handed to xdg-open as a single
  // argument.
  bool openUrl(std::string_view url) override;
  std::string identifier() const override { return "com.roadtest.drivingschool"; }
  std::string version() const override { return ROADTEST_VERSION; }
  Reachability reachability() const override;
  void setSleepTimeout(int seconds) override;
  void setCursor(bool locked, bool visible) override;
  void setQualityLevel(int index, bool applyExpensiveChanges) override;
  int qualityLevel() const override { return quality_; }
  void setSky(std::shared_ptr<const Material> sky) override { sky_ = std::move(sky); }
  std::shared_ptr<const Material> sky() const override { return sky_; }

  bool quitRequested() const { return quitRequested_; }
  void attach(SDL_Window* window) { window_ = window; }
  // Collects browsers that have finished, so none is left a zombie; once a frame.
  void reapChildren();

  // Tests replace the spawner to see what would run.
  Spawner spawn;
  static pid_t spawnWithoutShell(const std::vector<std::string>& argv);

 private:
  SDL_Window* window_ = nullptr;
  bool quitRequested_ = false;
  int quality_ = 5;
  std::shared_ptr<const Material> sky_;
  std::vector<pid_t> children_;
};

}  // namespace rt::desktop
