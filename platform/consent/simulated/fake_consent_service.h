// A scriptable fake of the consent service, for tests. It records every call the game makes, in
// order, and lets a test answer each request (update, form load, form dismissal) with or without
// an error, from the main thread or from any other. Every answer runs the callback on the calling
// thread, outside the fake's lock, so callbacks may call the fake again. While it lives it is the
// service in use.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/consent/consent_service.h"

namespace rt::consent {

// The calls the game made, shared with the forms so that a form may outlive its service.
class FakeConsentCalls {
 public:
  void add(std::string call);
  std::vector<std::string> entries() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

class FakeConsentForm final : public ConsentForm {
 public:
  explicit FakeConsentForm(std::shared_ptr<FakeConsentCalls> calls) : calls_(std::move(calls)) {}
  void show(ConsentResult dismissed) override;
  int shows() const;
  // Calls the dismissal callback of the last show; false when it was never shown.
  bool fireDismissed(const std::optional<ConsentError>& error);

 private:
  std::shared_ptr<FakeConsentCalls> calls_;
  mutable std::mutex mutex_;
  int shows_ = 0;
  ConsentResult dismissed_;
};

class FakeConsentService final : public ConsentService {
 public:
  FakeConsentService();
  ~FakeConsentService() override;
  FakeConsentService(const FakeConsentService&) = delete;
  FakeConsentService& operator=(const FakeConsentService&) = delete;

  void requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                ConsentResult done) override;
  bool isConsentFormAvailable() const override;
  ConsentStatus consentStatus() const override;
  void loadConsentForm(FormLoaded done) override;

  void setFormAvailable(bool available);
  void setStatus(ConsentStatus status);

  // Calls such as "update", "loadForm", "form.show", in order.
  std::vector<std::string> calls() const;
  size_t count(std::string_view call) const;
  // The parameters of the last update asked for.
  std::optional<ConsentRequestParameters> lastParameters() const;
  // Answer the oldest request not answered yet; false when none is waiting.
  bool answerUpdate(const std::optional<ConsentError>& error = std::nullopt);
  // With a new form (returned; null when no load was waiting)...
  std::shared_ptr<FakeConsentForm> answerLoad();
  // ...or with an error (nullopt: neither form nor error).
  bool failLoad(const std::optional<ConsentError>& error);
  // Every form made so far, in order.
  std::vector<std::shared_ptr<FakeConsentForm>> forms() const;

 private:
  std::shared_ptr<FakeConsentCalls> calls_ = std::make_shared<FakeConsentCalls>();
  mutable std::mutex mutex_;
  std::optional<ConsentRequestParameters> parameters_;
  std::deque<ConsentResult> updates_;
  std::deque<FormLoaded> loads_;
  std::vector<std::shared_ptr<FakeConsentForm>> forms_;
  bool formAvailable_ = true;
  ConsentStatus status_ = ConsentStatus::Unknown;
};

}  // namespace rt::consent
