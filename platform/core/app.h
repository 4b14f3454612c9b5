// What the game asks of the device: quitting, opening addresses, its identity, the network,
// the screen, graphics quality and the sky. The headless implementation records every request;
// the desktop front end implements the same interface.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct Material;

enum class Reachability { NotReachable = 0, ViaCarrier = 1, ViaLocalArea = 2 };

class AppServices {
 public:
  virtual ~AppServices() = default;
  virtual void quit() = 0;
  // Only http and https addresses are opened; anything else is refused with an error line.
  virtual bool openUrl(std::string_view url) = 0;
  virtual std::string identifier() const = 0;
  virtual std::string version() const = 0;
  virtual Reachability reachability() const = 0;
  // Screen sleep timeout in seconds; -1 never sleeps, -2 follows the system setting.
  virtual void setSleepTimeout(int seconds) = 0;
  virtual void setCursor(bool locked, bool visible) = 0;
  virtual void setQualityLevel(int index, bool applyExpensiveChanges) = 0;
  virtual int qualityLevel() const = 0;
  virtual void setSky(std::shared_ptr<const Material> sky) = 0;
  virtual std::shared_ptr<const Material> sky() const = 0;
};

// The address the game may hand to the system, or nothing. Leading and trailing spaces and
// control characters are dropped first, as every URL parser does (a link fetched from a text file
// often ends in a line break); what is left must be http(s), with no control character inside and
// not starting with '-'.
std::optional<std::string> openableUrl(std::string_view url);
inline bool isOpenableUrl(std::string_view url) {
  return openableUrl(url).has_value();
}

class HeadlessApp : public AppServices {
 public:
  void quit() override { quitRequested = true; }
  bool openUrl(std::string_view url) override;
  std::string identifier() const override { return appIdentifier; }
  std::string version() const override { return appVersion; }
  Reachability reachability() const override { return network; }
  void setSleepTimeout(int seconds) override { sleepTimeout = seconds; }
  void setCursor(bool locked, bool visible) override {
    cursorLocked = locked;
    cursorVisible = visible;
  }
  void setQualityLevel(int index, bool expensive) override {
    quality = index;
    qualityExpensive = expensive;
    qualityChanges.push_back(index);
  }
  int qualityLevel() const override { return quality; }
  void setSky(std::shared_ptr<const Material> s) override { skyMaterial = std::move(s); }
  std::shared_ptr<const Material> sky() const override { return skyMaterial; }

  bool quitRequested = false;
  std::vector<std::string> requestedUrls;  // exactly as asked
  std::vector<std::string> openedUrls;     // as handed to the system
  std::string appIdentifier = "com.roadtest.drivingschool";
  std::string appVersion = ROADTEST_VERSION;
  Reachability network = Reachability::ViaLocalArea;
  int sleepTimeout = -2;
  bool cursorLocked = false, cursorVisible = true;
  int quality = 5;
  bool qualityExpensive = false;
  std::vector<int> qualityChanges;
  std::shared_ptr<const Material> skyMaterial;
};

// The services in use. Without a call to use(), a built-in HeadlessApp answers.
class App {
 public:
  static void use(AppServices* services);
  static AppServices& get();
  static HeadlessApp& headless();  // the built-in one, for tests
};

}  // namespace rt
