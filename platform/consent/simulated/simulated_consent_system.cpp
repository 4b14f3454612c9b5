// Runs the simulated consent service for every engine that makes its systems (the game and the
// headless runner) and installs it as the service in use. Tests that want the fake install it
// themselves and make no systems. The player's decision is kept in consent.json beside the
// preference store; a run whose preferences live only in memory keeps it for the run.
#include "platform/consent/simulated/simulated_consent_service.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/store/sqlite_store.h"

namespace rt::consent {
namespace {

class SimulatedConsentSystem final : public System {
 public:
  explicit SimulatedConsentSystem(Engine& engine)
      : service_(loadSimulatedConsentSettings(engine.assetDir() / "ads" / "simulated_consent.json"),
                 recordFile()) {
    Consent::use(&service_);
    SimulatedConsentService::setCurrent(&service_);
  }
  ~SimulatedConsentSystem() override {
    SimulatedConsentService::setCurrent(nullptr);
    Consent::use(nullptr);
  }

  // The service's clock follows the engine's real time; what falls due is delivered after the
  // frame's scripts, so the work it queues runs next frame.
  void draw() override { service_.advanceTo(Time::realtime()); }

 private:
  static std::filesystem::path recordFile() {
    auto* store = dynamic_cast<SqliteStore*>(&Prefs::store());
    if (!store || !store->persistent()) return {};
    return store->file().parent_path() / "consent.json";
  }
  SimulatedConsentService service_;
};

const SystemRegistration kRegistration("simulated consent", 960,
                                       [](Engine& engine) -> std::unique_ptr<System> {
                                         return std::make_unique<SimulatedConsentSystem>(engine);
                                       });

}  // namespace
}  // namespace rt::consent
