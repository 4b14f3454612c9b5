/*
 * Plays the consent flow against a simulated clock. Update and load requests queue timed callbacks
 * on the core's worker, and advanceTo() moves the clock on so that the due ones run. A game has an
 * update answered first, then loads a form, shows it and waits for its dismissal; a load that
 * falls due before any update was answered gets an error. The player's answer and the headless
 * timer both end in Core::finish, which records the decision. What the threads share sits in Core
 * under one mutex, which is released before the game's callbacks are called.
 */
#include "platform/consent/simulated/simulated_consent_service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/timed_worker.h"
#include "platform/store/prefs.h"

namespace rt::consent {

// The clock, the timed callbacks, the service's thread and the form on screen. Forms share it, so
// a form kept after the service has stopped stays safe to call (and simply goes quiet).
struct SimulatedConsentService::Core : TimedWorker, std::enable_shared_from_this<Core> {
  struct Showing {
    uint64_t form;
    ConsentResult dismissed;
  };

  Core(SimulatedConsentSettings s, std::filesystem::path file, std::function<double()> c)
      : TimedWorker("simulated consent service"),
        settings(std::move(s)),
        recordFile(std::move(file)),
        clock(std::move(c)) {}

  const SimulatedConsentSettings settings;
  const std::filesystem::path recordFile;
  const std::function<double()> clock;

  // Set by the first answered update and not cleared again; until then no form is available and
  // loads fail.
  bool updated = false;
  ConsentStatus status = ConsentStatus::Unknown;
  // Kept apart from `status`: a decision read from the record is known from the start, while
  // `status` stays Unknown until an update is answered.
  std::optional<ConsentChoice> decision;
  bool byPlayer = false;
  uint64_t nextForm = 0;
  // Only forms that reached the screen. One refused because another was showing is not added, so
  // it can be shown later.
  std::set<uint64_t> shownForms;
  std::optional<Showing> showing;

  // These expect `mutex` held.
  void failLocked(const ConsentResult& done, ConsentError error) {
    // Queued with no delay instead of called here, because the caller holds the mutex and the
    // callback may call the service again.
    scheduleLocked(0, [done, error] {
      if (done) done(error);
    });
  }

  void show(uint64_t form, ConsentResult dismissed) {
    std::lock_guard lock(mutex);
    // Checked first, so showing the form that is on screen right now gives error 3, not 4.
    if (shownForms.count(form))
      return failLocked(dismissed, {3, "this form has already been shown; load a new one"});
    if (showing) return failLocked(dismissed, {4, "another consent form is on screen"});
    shownForms.insert(form);
    showing = Showing{form, std::move(dismissed)};
    Log::debug("Consent form on screen (form version " + std::to_string(settings.formVersion) +
               ")");
    // Asked twice, here and when the timer fires, so a front end that announces itself while the
    // form is up still stops the automatic answer.
    if (!byPlayer)
      scheduleLocked(settings.headlessAnswerSeconds, [this, form] {
        bool answerNow = false;
        {
          std::lock_guard inner(mutex);
          answerNow = !byPlayer;
        }
        if (answerNow) finish(form, settings.headlessAnswer);
      });
  }

  // The form goes with the player's choice; its dismissal is called off the lock.
  void finish(uint64_t form, ConsentChoice choice) {
    ConsentResult dismissed;
    {
      std::lock_guard lock(mutex);
      // A late answer must not touch a newer form: if form 1 is closed and form 2 shown before
      // form 1's timer fires, 2 differs from 1 and nothing happens. A second answer to the same
      // form ends here too.
      if (!showing || showing->form != form) return;
      // Closing leaves the decision, the status and the record as they were; only the form goes.
      if (choice != ConsentChoice::Close) {
        decision = choice;
        status = ConsentStatus::Obtained;
        if (!recordFile.empty() &&
            writeConsentRecord(recordFile, {choice, settings.formVersion, clock()}))
          Prefs::fileWritten();  // beside the store: a page keeps it as the store's own
      }
      // The form is off the screen before its callback runs, so the callback can show another one.
      dismissed = std::move(showing->dismissed);
      showing.reset();
    }
    if (dismissed) dismissed(std::nullopt);
  }

  void stop() {
    stopWorker();
    // Declared before the lock and so destroyed after it: the callback's captures are released
    // with the mutex free.
    std::optional<Showing> dropped;
    std::lock_guard lock(mutex);
    // Its captures may hold the core: released here, so nothing is left in a cycle.
    dropped.swap(showing);
  }
};

namespace {

using Core = SimulatedConsentService::Core;

class SimForm final : public ConsentForm {
 public:
  SimForm(std::shared_ptr<Core> core, uint64_t id) : core_(std::move(core)), id_(id) {}
  void show(ConsentResult dismissed) override { core_->show(id_, std::move(dismissed)); }

 private:
  std::shared_ptr<Core> core_;
  uint64_t id_;
};

std::atomic<SimulatedConsentService*> gCurrent{nullptr};

}  // namespace

SimulatedConsentService::SimulatedConsentService(SimulatedConsentSettings settings,
                                                 std::filesystem::path recordFile,
                                                 std::function<double()> clock)
    : core_(std::make_shared<Core>(std::move(settings), std::move(recordFile), std::move(clock))) {
  // Without a record file there is nothing to judge, and the decision starts empty.
  if (core_->recordFile.empty()) return;
  const std::optional<ConsentRecord> record = readConsentRecord(core_->recordFile);
  const RecordVerdict verdict =
      judge(record, core_->settings.formVersion, core_->settings.validDays, core_->clock());
  Log::debug(std::string("Consent: ") + describe(verdict) +
             (verdict == RecordVerdict::Stands ? std::string(" (") + label(record->choice) + ")"
                                               : std::string("; the form will ask")));
  if (verdict == RecordVerdict::Stands) core_->decision = record->choice;
}

SimulatedConsentService::~SimulatedConsentService() {
  // A service that is not the current one leaves the pointer to the other in place.
  if (gCurrent.load() == this) gCurrent.store(nullptr);
  core_->stop();
}

void SimulatedConsentService::requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                                       ConsentResult done) {
  std::lock_guard lock(core_->mutex);
  const SimulatedConsentSettings& s = core_->settings;
  bool inside = s.insideEea;
  // The region is settled when the request is made, not when it is answered. With insideEea true
  // on a test device, a debug geography that is neither Disabled nor EEA makes `inside` false, and
  // the update reports NotRequired.
  if (s.testDevice && parameters.debugSettings.geography != DebugGeography::Disabled)
    inside = parameters.debugSettings.geography == DebugGeography::EEA;
  // A plain pointer, since the queue belongs to the core: a shared one held in its own callback
  // would keep the core alive.
  Core* core = core_.get();
  core_->scheduleLocked(s.latency, [core, inside, done] {
    {
      std::lock_guard inner(core->mutex);
      core->updated = true;
      // A decision outranks the region, so a device outside the EEA also reports Obtained once it
      // has one.
      if (core->decision)
        core->status = ConsentStatus::Obtained;
      else
        core->status = inside ? ConsentStatus::Required : ConsentStatus::NotRequired;
    }
    if (done) done(std::nullopt);
  });
}

bool SimulatedConsentService::isConsentFormAvailable() const {
  std::lock_guard lock(core_->mutex);
  return core_->updated && core_->settings.formAvailable;
}

ConsentStatus SimulatedConsentService::consentStatus() const {
  std::lock_guard lock(core_->mutex);
  return core_->status;
}

void SimulatedConsentService::loadConsentForm(FormLoaded done) {
  std::lock_guard lock(core_->mutex);
  Core* core = core_.get();
  core_->scheduleLocked(core_->settings.latency, [core, done] {
    std::optional<ConsentError> error;
    uint64_t id = 0;
    {
      // Checked when the load falls due, so a load requested before the update was answered
      // succeeds if that answer is delivered first.
      std::lock_guard inner(core->mutex);
      if (!core->updated)
        error = ConsentError{1, "the consent information has not been updated yet"};
      else if (!core->settings.formAvailable)
        error = ConsentError{2, "no consent form is configured"};
      else
        id = ++core->nextForm;
    }
    if (!done) return;
    if (error)
      done(nullptr, error);
    else
      done(std::make_shared<SimForm>(core->shared_from_this(), id), std::nullopt);
  });
}

void SimulatedConsentService::advanceTo(double realSeconds) {
  core_->advanceTo(realSeconds);
}

ConsentFormState SimulatedConsentService::form() const {
  std::lock_guard lock(core_->mutex);
  ConsentFormState state;
  state.shown = core_->showing.has_value();
  if (state.shown) {
    state.title = core_->settings.title;
    state.message = core_->settings.message;
    state.choices = {ConsentChoice::Consent, ConsentChoice::DoNotConsent, ConsentChoice::Close};
  }
  return state;
}

bool SimulatedConsentService::answer(ConsentChoice choice) {
  std::lock_guard lock(core_->mutex);
  if (!core_->showing) return false;
  // The answer is tied to the form on screen now, as another may have replaced it by the time the
  // callback runs.
  const uint64_t form = core_->showing->form;
  Core* core = core_.get();
  core_->scheduleLocked(0, [core, form, choice] { core->finish(form, choice); });
  return true;
}

void SimulatedConsentService::setAnsweredByPlayer(bool byPlayer) {
  std::lock_guard lock(core_->mutex);
  core_->byPlayer = byPlayer;
}

std::optional<ConsentChoice> SimulatedConsentService::decision() const {
  std::lock_guard lock(core_->mutex);
  return core_->decision;
}

SimulatedConsentService* SimulatedConsentService::current() {
  return gCurrent.load();
}

void SimulatedConsentService::setCurrent(SimulatedConsentService* service) {
  gCurrent.store(service);
  ConsentPresenter::setCurrent(service);
}

}  // namespace rt::consent
