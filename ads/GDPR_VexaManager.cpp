/*
 * Runs the consent sequence as a chain of callbacks: update the consent information, load a form
 * if one is available, show it if consent is required, and load again after it is dismissed. The
 * loop ends when a loaded form finds consent no longer required, or at the first error.
 * ShowPrivacyOptions enters the same chain at the loading step, but shows its form whatever the
 * status.
 */
#include "ads/GDPR_VexaManager.h"

#include <type_traits>

#include "platform/core/log.h"
#include "platform/core/reflect.h"

using rt::consent::Consent;
using rt::consent::ConsentError;
using rt::consent::ConsentForm;

// The queue pointer is copied into the callback, so the service's thread never reads the manager.
// Arguments are captured by value because a reference could dangle before the queued step runs.
// The handle is resolved inside that step, on the main thread.
template <class... Args>
auto GDPR_VexaManager::onMainThread(void (GDPR_VexaManager::*step)(Args...)) {
  return
      [queue = queue_, h = rt::Handle<GDPR_VexaManager>(this), step](std::decay_t<Args>... args) {
        queue->push([h, step, args...] {
          if (GDPR_VexaManager* m = h.get()) (m->*step)(args...);
        });
      };
}

// Under-age tagging stays off; the debug geography asks for the European form, which the service
// applies only on devices it knows as test devices.
void GDPR_VexaManager::start() {
  // Must be set before the first onMainThread call, which copies the pointer.
  queue_ = &rt::engine().mainThreadQueue();
  rt::consent::ConsentRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  parameters.debugSettings.geography = rt::consent::DebugGeography::EEA;
  Consent::get().requestConsentInfoUpdate(parameters,
                                          onMainThread(&GDPR_VexaManager::onInfoUpdated));
}

void GDPR_VexaManager::onInfoUpdated(const std::optional<ConsentError>& error) {
  if (error) {
    rt::Log::error("Consent information update failed: " + error->toString());
    return;
  }
  if (Consent::get().isConsentFormAvailable()) LoadForm();
}

void GDPR_VexaManager::LoadForm() {
  Consent::get().loadConsentForm(onMainThread(&GDPR_VexaManager::onFormLoaded));
}

void GDPR_VexaManager::onFormLoaded(std::shared_ptr<ConsentForm> form,
                                    const std::optional<ConsentError>& error) {
  if (error) {
    rt::Log::error("Consent form failed to load: " + error->toString());
    return;
  }
  if (!form) {
    rt::Log::error("Consent form load answered with neither a form nor an error; no form shown");
    return;
  }
  // Kept even when it is not shown.
  _consentForm = std::move(form);
  if (Consent::get().consentStatus() == rt::consent::ConsentStatus::Required)
    _consentForm->show(onMainThread(&GDPR_VexaManager::onFormDismissed));
}

// The form comes back for as long as consent stays required: the next load decides again.
void GDPR_VexaManager::onFormDismissed(const std::optional<ConsentError>& error) {
  if (error) {
    rt::Log::error("Consent form failed to show: " + error->toString());
    return;
  }
  LoadForm();
}

void GDPR_VexaManager::ShowPrivacyOptions() {
  // Covers a call that comes before start() has set the queue.
  if (!queue_) queue_ = &rt::engine().mainThreadQueue();
  Consent::get().loadConsentForm(onMainThread(&GDPR_VexaManager::onPrivacyFormLoaded));
}

void GDPR_VexaManager::onPrivacyFormLoaded(std::shared_ptr<ConsentForm> form,
                                           const std::optional<ConsentError>& error) {
  if (error || !form) {
    rt::Log::error("Privacy options: the consent form failed to load: " +
                   (error ? error->toString() : std::string("no form")));
    return;
  }
  _consentForm = std::move(form);
  // Dismissal joins the usual loop, so the form reappears only if consent is still required.
  _consentForm->show(onMainThread(&GDPR_VexaManager::onFormDismissed));
}

RT_REFLECT(GDPR_VexaManager, rt::Component) {
  t.op("ShowPrivacyOptions", &GDPR_VexaManager::ShowPrivacyOptions);
}
