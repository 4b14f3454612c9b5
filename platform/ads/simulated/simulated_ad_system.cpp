// Runs the simulated ad networks for every engine that makes its systems (the game and the
// headless runner) and installs them as the networks in use. Tests that want the fake install it
// themselves and make no systems.
#include "platform/ads/ad_networks.h"
#include "platform/ads/simulated/simulated_ad_network.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"

namespace rt::ads {
namespace {

class SimulatedAdSystem final : public System {
 public:
  explicit SimulatedAdSystem(Engine& engine)
      : network_(loadSimulatedAdSettings(engine.assetDir() / "ads" / "simulated_network.json"),
                 engine.mainThreadQueue()) {
    AdNetworks::use(&network_.primary(), &network_.fallback());
    SimulatedAdNetwork::setCurrent(&network_);
  }
  ~SimulatedAdSystem() override {
    SimulatedAdNetwork::setCurrent(nullptr);
    AdNetworks::use(nullptr, nullptr);
  }

  // The per-frame hook: the network's clock follows the engine's real time, and whatever falls
  // due is delivered here, after the frame's scripts, so its queued work runs next frame.
  void draw() override { network_.advanceTo(Time::realtime()); }

 private:
  SimulatedAdNetwork network_;
};

// After the analytics sink (900): made later and so stopped earlier, the network never reports
// to a sink that has gone.
const SystemRegistration kRegistration("simulated ad networks", 950,
                                       [](Engine& engine) -> std::unique_ptr<System> {
                                         return std::make_unique<SimulatedAdSystem>(engine);
                                       });

}  // namespace
}  // namespace rt::ads
