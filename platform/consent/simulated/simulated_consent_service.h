// The game's own consent service: a simulation with the device's region, whether a form is
// configured and the answer latency from a settings file (assets/ads/simulated_consent.json).
// The form is a panel for the front end to draw: the service keeps its state (shown or not, its
// texts and the choices it offers) and takes the player's answer. Without a player to answer
// (headless runs), a shown form answers by itself after a while with the choice the settings
// name.
//
// The user's decision is kept on the device when the service is given a record file (the data
// folder's consent.json): read when the service starts, written whenever the form is answered
// with a choice. Once there is a decision, and while it stands (same form version, not older than
// validDays), updates report consent as obtained and the form is not asked again. Callbacks come
// from the service's own thread. Time is the engine's real clock, handed in once per frame by
// advanceTo(); callbacks that fall due are delivered before it returns, so headless runs see the
// same answers in the same frames.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/consent/consent_presenter.h"
#include "platform/consent/consent_record.h"
#include "platform/consent/consent_service.h"

namespace rt::consent {

// What the form offers (ConsentChoice, consent_record.h). Either decision counts as consent
// obtained (the decision itself is what the service records); closing leaves consent required.

struct SimulatedConsentSettings {
  bool insideEea = true;  // where the device is
  // Whether the device counts as a registered test device, so that a request's debug geography
  // stands in for its real region.
  bool testDevice = false;
  bool formAvailable = true;
  double latency = 0.3;  // seconds of real time from an update or a form load to its answer
  // A shown form that the player does not answer answers this by itself, after the delay.
  ConsentChoice headlessAnswer = ConsentChoice::Consent;
  double headlessAnswerSeconds = 1.0;
  // The form's version: a decision answered on another version is asked again.
  int formVersion = 1;
  // How long a decision stands before the form asks again.
  double validDays = 365;
  std::string title = "Your privacy";
  std::string message =
      "Roadtest and its ad partners would like to use data from this device to show ads that "
      "suit you.";
};

// A missing or unreadable file, or a value of the wrong kind or out of range, is an error line
// naming the file and the key; the defaults stand in for what could not be read.
SimulatedConsentSettings loadSimulatedConsentSettings(const std::filesystem::path& file);

class SimulatedConsentService final : public ConsentService, public ConsentPresenter {
 public:
  // Without a record file the decision lasts for the run only. `clock` gives UTC seconds.
  explicit SimulatedConsentService(SimulatedConsentSettings settings,
                                   std::filesystem::path recordFile = {},
                                   std::function<double()> clock = utcNow);
  // Stops the service's thread; callbacks not delivered yet are dropped.
  ~SimulatedConsentService() override;
  SimulatedConsentService(const SimulatedConsentService&) = delete;
  SimulatedConsentService& operator=(const SimulatedConsentService&) = delete;

  void requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                ConsentResult done) override;
  bool isConsentFormAvailable() const override;
  ConsentStatus consentStatus() const override;
  void loadConsentForm(FormLoaded done) override;

  // Moves the service's clock to `realSeconds` and returns once every callback due by then has
  // been delivered (from the service's thread). Main thread.
  void advanceTo(double realSeconds);
  ConsentFormState form() const override;
  // The player's answer to the form on screen; the form's dismissal follows at the next
  // advanceTo(). False when no form is on screen.
  bool answer(ConsentChoice choice) override;
  // A front end that draws the form says so before the first frame: from then on a shown form
  // waits for answer() instead of answering by itself.
  void setAnsweredByPlayer(bool byPlayer) override;
  // The decision of the last form answered with one, if any.
  std::optional<ConsentChoice> decision() const;

  // The service the game runs on; null when none runs. It is also the form's presenter.
  static SimulatedConsentService* current();
  static void setCurrent(SimulatedConsentService* service);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace rt::consent
