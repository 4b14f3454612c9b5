// Asks the consent service, when its object starts, whether the user's consent is needed, and
// shows the consent form for as long as it is: a form dismissed while consent is still required
// is loaded and shown again. Errors are error lines and end the sequence; the ads start whatever
// the outcome.
//
// The form may stay on screen longer than the scene that started the sequence, so the scene must
// keep this object alive while it is (the splash puts it under the ad manager's object, which
// survives every scene load).
//
// Threads. The consent callbacks may come from the service's threads; each hands its work to the
// engine's main-thread queue, so the manager's field and the service's queries are used on the
// main thread only.
#pragma once

#include <memory>
#include <optional>

#include "platform/consent/consent_service.h"
#include "platform/core/engine.h"

class GDPR_VexaManager : public rt::Component {
 public:
  void start() override;

  // The settings' "privacy options": the form again, whatever the stored choice, so the player can
  // change it. Closing it keeps the choice made before.
  void ShowPrivacyOptions();

  // The consent form last loaded; none at start.
  std::shared_ptr<rt::consent::ConsentForm> _consentForm;

 private:
  void onInfoUpdated(const std::optional<rt::consent::ConsentError>& error);
  void LoadForm();
  void onFormLoaded(std::shared_ptr<rt::consent::ConsentForm> form,
                    const std::optional<rt::consent::ConsentError>& error);
  void onFormDismissed(const std::optional<rt::consent::ConsentError>& error);
  void onPrivacyFormLoaded(std::shared_ptr<rt::consent::ConsentForm> form,
                           const std::optional<rt::consent::ConsentError>& error);
  // A callback for the service that runs `step` on the main thread, if this manager still
  // exists by then.
  template <class... Args>
  auto onMainThread(void (GDPR_VexaManager::*step)(Args...));

  rt::MainThreadQueue* queue_ = nullptr;
};
