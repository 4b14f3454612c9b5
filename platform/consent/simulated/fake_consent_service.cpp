/*
 * Keeps the callbacks of update and load requests in two queues until a test answers them, oldest
 * first, and logs the calls to a list that the service shares with its forms. An answer takes its
 * callback out under the mutex and runs it after the release, so the callback can make a new
 * request at once. Answers change neither the status nor the form's availability: a test sets
 * those itself, before the answer whose callback will read them.
 */
#include "platform/consent/simulated/fake_consent_service.h"

namespace rt::consent {

void FakeConsentCalls::add(std::string call) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(call));
}

std::vector<std::string> FakeConsentCalls::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void FakeConsentForm::show(ConsentResult dismissed) {
  // The log has a mutex of its own and is written before this one is taken, so the two are not
  // held together.
  calls_->add("form.show");
  std::lock_guard lock(mutex_);
  ++shows_;
  dismissed_ = std::move(dismissed);
}

int FakeConsentForm::shows() const {
  std::lock_guard lock(mutex_);
  return shows_;
}

bool FakeConsentForm::fireDismissed(const std::optional<ConsentError>& error) {
  ConsentResult copy;
  {
    std::lock_guard lock(mutex_);
    // Copied rather than moved, so one show can be dismissed repeatedly.
    copy = dismissed_;
  }
  if (!copy) return false;
  copy(error);
  return true;
}

FakeConsentService::FakeConsentService() {
  Consent::use(this);
}

FakeConsentService::~FakeConsentService() {
  Consent::use(nullptr);
}

void FakeConsentService::requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                                  ConsentResult done) {
  calls_->add("update");
  std::lock_guard lock(mutex_);
  parameters_ = parameters;
  updates_.push_back(std::move(done));
}

bool FakeConsentService::isConsentFormAvailable() const {
  std::lock_guard lock(mutex_);
  return formAvailable_;
}

ConsentStatus FakeConsentService::consentStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void FakeConsentService::loadConsentForm(FormLoaded done) {
  calls_->add("loadForm");
  std::lock_guard lock(mutex_);
  loads_.push_back(std::move(done));
}

void FakeConsentService::setFormAvailable(bool available) {
  std::lock_guard lock(mutex_);
  formAvailable_ = available;
}

void FakeConsentService::setStatus(ConsentStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

std::vector<std::string> FakeConsentService::calls() const {
  return calls_->entries();
}

size_t FakeConsentService::count(std::string_view call) const {
  size_t n = 0;
  for (const auto& c : calls_->entries())
    if (c == call) ++n;
  return n;
}

std::optional<ConsentRequestParameters> FakeConsentService::lastParameters() const {
  std::lock_guard lock(mutex_);
  return parameters_;
}

bool FakeConsentService::answerUpdate(const std::optional<ConsentError>& error) {
  ConsentResult done;
  {
    std::lock_guard lock(mutex_);
    // A request made with an empty callback still waits its turn and counts as answered.
    if (updates_.empty()) return false;
    done = std::move(updates_.front());
    updates_.pop_front();
  }
  if (done) done(error);
  return true;
}

std::shared_ptr<FakeConsentForm> FakeConsentService::answerLoad() {
  FormLoaded done;
  // Made before the queue is checked; with no load waiting it is dropped and forms() does not list
  // it.
  auto form = std::make_shared<FakeConsentForm>(calls_);
  {
    std::lock_guard lock(mutex_);
    if (loads_.empty()) return nullptr;
    done = std::move(loads_.front());
    loads_.pop_front();
    // Listed before the callback runs, so a callback that asks for forms() finds it there.
    forms_.push_back(form);
  }
  if (done) done(form, std::nullopt);
  return form;
}

bool FakeConsentService::failLoad(const std::optional<ConsentError>& error) {
  FormLoaded done;
  {
    std::lock_guard lock(mutex_);
    if (loads_.empty()) return false;
    done = std::move(loads_.front());
    loads_.pop_front();
  }
  if (done) done(nullptr, error);
  return true;
}

std::vector<std::shared_ptr<FakeConsentForm>> FakeConsentService::forms() const {
  std::lock_guard lock(mutex_);
  return forms_;
}

}  // namespace rt::consent
