// The consent service, as the game uses it: an update of what the service knows about the
// user's consent, whether a form is available, the consent state, and the form itself (load,
// then show). The game's backend (the simulated service) installs itself when the engine's
// systems are made; tests install the fake. Until something is installed an offline service
// answers: it accepts every call and never calls back, reports the state as unknown and no form.
//
// Threads: every callback may arrive on a thread of the service's own. The queries are safe from
// any thread. A service calls nothing back once it has been stopped, and it must be stopped before
// the objects whose callbacks it holds go away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt::consent {

// The numbering is the one the service reports.
enum class ConsentStatus : int32_t { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

// Where the service should take the device to be, for testing the form anywhere.
enum class DebugGeography : int32_t { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
  DebugGeography geography = DebugGeography::Disabled;
  // Devices the debug settings apply to; what the service does for other devices is its own
  // business.
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings debugSettings;
};

struct ConsentError {
  int code = 0;
  std::string message;
  // The text form the game logs, e.g. "code 2: no form is configured".
  std::string toString() const;
};

// The error is absent when the step went through.
using ConsentResult = std::function<void(const std::optional<ConsentError>& error)>;

class ConsentForm {
 public:
  virtual ~ConsentForm() = default;
  // `dismissed` is called once the form has gone, or with an error when it could not be shown.
  // A form is shown once; showing it again needs a new load.
  virtual void show(ConsentResult dismissed) = 0;
};

// A load ends with a form, or with an error; a service that gives neither is reporting bad data.
using FormLoaded = std::function<void(std::shared_ptr<ConsentForm> form,
                                      const std::optional<ConsentError>& error)>;

class ConsentService {
 public:
  virtual ~ConsentService() = default;
  virtual void requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                        ConsentResult done) = 0;
  // As of the last update that answered, and the last form the user answered.
  virtual bool isConsentFormAvailable() const = 0;
  virtual ConsentStatus consentStatus() const = 0;
  virtual void loadConsentForm(FormLoaded done) = 0;
};

class Consent {
 public:
  // Not owned. use(nullptr) goes back to the offline service; call it before the installed one
  // is destroyed.
  static void use(ConsentService* service);
  // Safe from any thread.
  static ConsentService& get();
};

}  // namespace rt::consent
