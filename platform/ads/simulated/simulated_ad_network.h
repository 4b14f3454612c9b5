// The game's own ad networks: a simulation of both the primary and the fallback network, with
// fill, load latency and show failures per ad unit from a settings file
// (assets/ads/simulated_network.json). Shown ads are placeholders: the network keeps "what is on
// screen now" (one full-screen ad, any number of banners) for the front end to draw, and closes a
// full-screen ad when the front end says the player closed it, or by itself after a while so that
// headless runs go on.
//
// Callbacks come from the network's own thread, as a real network's would. Time is the engine's
// real clock, handed in once per frame by advanceTo(); callbacks that fall due are delivered
// before advanceTo() returns, so a headless run that steps time faster than the wall clock sees
// the same latencies, and a run with the same seed sees the same ads in the same frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_presenter.h"
#include "platform/ads/fallback_ad_network.h"
#include "platform/ads/primary_ad_network.h"

namespace rt {
class MainThreadQueue;
}

namespace rt::ads {

struct SimulatedUnit {
  double fill = 1.0;         // chance that a load brings an ad, 0 to 1
  double latency = 0.5;      // seconds of real time from a load request to its answer
  double showFailure = 0.0;  // chance that showing a loaded ad fails, 0 to 1
  bool test = false;         // a test identifier: the placeholder says so
};

struct SimulatedAdSettings {
  double initSeconds = 0.5;
  AdapterStatusMap adapters{{"Simulated.MobileAds", AdapterState::Ready}};
  // A full-screen ad closes by itself after this long on screen; 0 leaves it to the front end.
  double fullScreenSeconds = 5;
  // A rewarded ad earns its reward, and a fallback ad counts as completed rather than skipped,
  // once it has been on screen this long.
  double rewardSeconds = 3;
  AdValue paid{1000, "USD"};  // reported with every impression
  uint32_t seed = 1;
  SimulatedUnit defaults;                      // units the file does not list
  std::map<std::string, SimulatedUnit> units;  // by unit or placement identifier

  const SimulatedUnit& unit(const std::string& id) const;
};

// A missing or unreadable file, or a value of the wrong kind or out of range, is an error line
// naming the file and the key; the defaults stand in for what could not be read.
SimulatedAdSettings loadSimulatedAdSettings(const std::filesystem::path& file);

class SimulatedAdNetwork final : public AdPresenter {
 public:
  // Work the game hands to the primary network's main-thread queue goes to `mainQueue`.
  SimulatedAdNetwork(SimulatedAdSettings settings, MainThreadQueue& mainQueue);
  // Stops the network's thread; callbacks not delivered yet are dropped.
  ~SimulatedAdNetwork() override;
  SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
  SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

  PrimaryAdNetwork& primary();
  FallbackAdNetwork& fallback();

  // Moves the network's clock to `realSeconds` and returns once every callback due by then has
  // been delivered (from the network's thread). Main thread.
  void advanceTo(double realSeconds);
  AdScreen screen() const override;
  // The player closed the full-screen ad; its closing callbacks follow at the next advanceTo().
  // False when nothing full-screen is showing.
  bool closeFullScreen() override;
  AdTiming timing() const override;

  // The network the game runs on; null when none runs. It is also the ads' presenter.
  static SimulatedAdNetwork* current();
  static void setCurrent(SimulatedAdNetwork* network);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  std::unique_ptr<PrimaryAdNetwork> primary_;
  std::unique_ptr<FallbackAdNetwork> fallback_;
};

}  // namespace rt::ads
