#include "platform/consent/consent_service.h"

#include <atomic>

namespace rt::consent {
namespace {

class OfflineConsent final : public ConsentService {
 public:
  void requestConsentInfoUpdate(const ConsentRequestParameters&, ConsentResult) override {}
  bool isConsentFormAvailable() const override { return false; }
  ConsentStatus consentStatus() const override { return ConsentStatus::Unknown; }
  void loadConsentForm(FormLoaded) override {}
};

OfflineConsent gOffline;
std::atomic<ConsentService*> gInUse{nullptr};

}  // namespace

void Consent::use(ConsentService* service) {
  gInUse.store(service);
}

ConsentService& Consent::get() {
  // Loaded once into a local: with two loads, a use(nullptr) between the test and the return could
  // leave a null to dereference.
  ConsentService* s = gInUse.load();
  return s ? *s : gOffline;
}

std::string ConsentError::toString() const {
  return "code " + std::to_string(code) + ": " + message;
}

}  // namespace rt::consent
