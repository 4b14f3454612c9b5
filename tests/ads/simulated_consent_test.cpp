// The simulated consent service the game runs on: the region and the debug geography, the form as
// a panel that the player or the headless setting answers, its settings file, and the consent
// form of the game's first scene running on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "ads/GDPR_VexaManager.h"
#include "platform/consent/simulated/simulated_consent_service.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"

namespace adtest {
namespace {

using namespace rt::consent;

// Wraps the consent service in synchronous helpers: each request is followed by enough simulated
// time for its answer. Tests go through make(), update(), load() and show() in that order, because
// a form needs updated information and a show needs a loaded form.
class SimulatedConsentThread : public ::testing::Test {
 protected:
  // Replaces any earlier service, so consent status and decision start afresh, while `now` and
  // `dismissals` carry over unless the test resets them.
  void make(SimulatedConsentSettings s) { service = std::make_unique<SimulatedConsentService>(s); }
  void advance(double t) {
    // Steps of 0.05 s, with a tolerance so that rounding in the running sum does not add a step.
    for (; now + 1e-9 < t; now += 0.05) service->advanceTo(now + 0.05);
  }
  // Updates with a debug geography and waits for the answer.
  void update(DebugGeography geography = DebugGeography::Disabled) {
    ConsentRequestParameters p;
    p.debugSettings.geography = geography;
    bool answered = false;
    service->requestConsentInfoUpdate(p, [&](const std::optional<ConsentError>& e) {
      EXPECT_FALSE(e);
      answered = true;
    });
    // The answer must fall inside this 0.35 s, since the callback refers to a local variable; the
    // check after it fails if none came.
    advance(now + 0.35);
    EXPECT_TRUE(answered);
  }
  std::shared_ptr<rt::consent::ConsentForm> load(std::optional<ConsentError>* error = nullptr) {
    std::shared_ptr<rt::consent::ConsentForm> form;
    service->loadConsentForm([&](auto f, const std::optional<ConsentError>& e) {
      form = std::move(f);
      // Written on success too, which clears an error left by an earlier call. On failure the
      // returned form is null.
      if (error) *error = e;
    });
    advance(now + 0.35);
    return form;
  }
  // Shows `form`; the dismissals it gets are noted.
  void show(rt::consent::ConsentForm& form) {
    form.show([this](const std::optional<ConsentError>& e) {
      // Entries are added under the mutex, and seen() returns a copy taken under the same mutex,
      // so a callback on another thread cannot change the list during a comparison.
      std::lock_guard lock(mutex);
      dismissals.push_back(e ? e->message : "dismissed");
    });
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return dismissals;
  }

  std::unique_ptr<SimulatedConsentService> service;
  double now = 0;
  std::mutex mutex;
  std::vector<std::string> dismissals;
};

// The debug geography stands in for the region only on a registered test device.
TEST_F(SimulatedConsentThread, TheRegionDecidesWhetherConsentIsRequired) {
  struct Case {
    bool insideEea, testDevice;
    DebugGeography geography;
    ConsentStatus status;
  };
  // The third and fourth cases differ only in the test device: outside the region, a debug
  // geography of EEA is ignored without one (NotRequired) and obeyed with one (Required). The last
  // case is the reverse, where the debug value lifts a requirement that the region would impose.
  for (Case c : {Case{true, false, DebugGeography::Disabled, ConsentStatus::Required},
                 Case{false, false, DebugGeography::Disabled, ConsentStatus::NotRequired},
                 Case{false, false, DebugGeography::EEA, ConsentStatus::NotRequired},
                 Case{false, true, DebugGeography::EEA, ConsentStatus::Required},
                 Case{true, true, DebugGeography::NotEEA, ConsentStatus::NotRequired}}) {
    SCOPED_TRACE(std::to_string(c.insideEea) + std::to_string(c.testDevice) +
                 std::to_string(static_cast<int>(c.geography)));
    SimulatedConsentSettings s;
    s.insideEea = c.insideEea;
    s.testDevice = c.testDevice;
    make(s);
    // Before the first update the region has no effect yet: the status is unknown and no form is
    // offered.
    EXPECT_EQ(service->consentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(service->isConsentFormAvailable());
    update(c.geography);
    EXPECT_EQ(service->consentStatus(), c.status);
    // Holds for every case, also where consent is not required; availability depends on the
    // configuration and not on the status.
    EXPECT_TRUE(service->isConsentFormAvailable());
  }
}

TEST_F(SimulatedConsentThread, FormsLoadOnlyAfterAnUpdateAndWhenOneIsConfigured) {
  SimulatedConsentSettings s;
  make(s);
  std::optional<ConsentError> error;
  // No update has been made on this service, so the load is refused with code 1, even though a
  // form is configured by default.
  EXPECT_FALSE(load(&error));
  EXPECT_EQ(error->toString(), "code 1: the consent information has not been updated yet");
  s.formAvailable = false;
  // Settings are handed over at construction, so a change needs a new service. This one does get
  // its update, so the only reason left for refusal is the missing form, code 2.
  make(s);
  update();
  EXPECT_FALSE(service->isConsentFormAvailable());
  EXPECT_FALSE(load(&error));
  EXPECT_EQ(error->toString(), "code 2: no consent form is configured");
}

// The player's decision is consent obtained, whichever it is; closing leaves consent required.
// A form shows once, and never over another.
TEST_F(SimulatedConsentThread, ThePlayerAnswersTheFormOnScreen) {
  make({});
  // Turns off the automatic answer; without this the headless setting would close the form during
  // the long wait below.
  service->setAnsweredByPlayer(true);
  update();
  auto first = load();
  // Both forms are loaded before either is shown, so the test can tell a refusal for a busy screen
  // from one for a used form.
  auto second = load();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(service->form().shown);
  EXPECT_FALSE(service->answer(ConsentChoice::Consent)) << "no form on screen";
  show(*first);
  // Refused because the first form is up. The refusal does not use the form up: it is shown
  // successfully further down.
  show(*second);
  ConsentFormState state = service->form();
  EXPECT_TRUE(state.shown);
  EXPECT_EQ(state.title, "Your privacy");
  EXPECT_FALSE(state.message.empty());
  EXPECT_EQ(state.choices,
            (std::vector<ConsentChoice>{ConsentChoice::Consent, ConsentChoice::DoNotConsent,
                                        ConsentChoice::Close}));
  advance(now + 30);
  EXPECT_TRUE(service->form().shown) << "waits for the player";
  EXPECT_EQ(seen(), std::vector<std::string>{"another consent form is on screen"});

  ASSERT_TRUE(service->answer(ConsentChoice::Close));
  // One step is enough to deliver the dismissal. Closing counts as no decision, so the status
  // stays Required and decision() stays empty.
  advance(now + 0.05);
  EXPECT_FALSE(service->form().shown);
  EXPECT_EQ(service->consentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(service->decision());
  // The first form was used when it was shown, although the player only closed it, so it is
  // refused. The screen therefore stays free for the second form on the next line.
  show(*first);
  show(*second);
  ASSERT_TRUE(service->answer(ConsentChoice::DoNotConsent));
  advance(now + 0.05);
  EXPECT_EQ(service->consentStatus(), ConsentStatus::Obtained);
  EXPECT_EQ(service->decision(), ConsentChoice::DoNotConsent);
  // In order: the second form refused, the first closed, the first refused as used, the second
  // answered. Both kinds of dismissal by the player arrive without an error.
  EXPECT_EQ(seen(), (std::vector<std::string>{"another consent form is on screen", "dismissed",
                                              "this form has already been shown; load a new one",
                                              "dismissed"}));
  update(DebugGeography::EEA);
  EXPECT_EQ(service->consentStatus(), ConsentStatus::Obtained) << "kept for the run";
}

TEST_F(SimulatedConsentThread, WithoutAPlayerTheFormAnswersTheSettingByItself) {
  for (ConsentChoice answer : {ConsentChoice::Consent, ConsentChoice::Close}) {
    SCOPED_TRACE(label(answer));
    SimulatedConsentSettings s;
    s.headlessAnswer = answer;
    s.headlessAnswerSeconds = 2;
    make(s);
    // Each pass has a new service, so the clock and the noted dismissals start over with it.
    now = 0;
    dismissals.clear();
    update();
    auto form = load();
    show(*form);
    // The answer is due 2 s after the show: at 1.9 s the form is still up, at 2.05 s it is gone.
    advance(now + 1.9);
    EXPECT_TRUE(service->form().shown);
    advance(now + 0.15);
    EXPECT_FALSE(service->form().shown);
    EXPECT_EQ(seen(), std::vector<std::string>{"dismissed"});
    // The automatic answer follows the same rule as the player's: a choice gives Obtained, while
    // Close leaves consent Required.
    EXPECT_EQ(service->consentStatus(),
              answer == ConsentChoice::Close ? ConsentStatus::Required : ConsentStatus::Obtained);
  }
}

TEST(SimulatedConsentSettingsFile, TheShippedFileReadsWithoutErrors) {
  rt::LogCapture logs;
  auto s = loadSimulatedConsentSettings(std::filesystem::path(ROADTEST_ASSET_DIR) / "ads" /
                                        "simulated_consent.json");
  // The empty text matches any line, so this asserts that the shipped file caused no error at all.
  EXPECT_FALSE(logs.contains("", rt::LogLevel::Error));
  EXPECT_TRUE(s.insideEea);
  EXPECT_TRUE(s.formAvailable);
  EXPECT_EQ(s.headlessAnswer, ConsentChoice::Consent);
}

TEST(SimulatedConsentSettingsFile, BadValuesAreNamedAndDefaultsStand) {
  const auto file = std::filesystem::temp_directory_path() / "roadtest_consent_settings.json";
  // Five of the six entries are bad and one, `headlessAnswerSeconds`, is good, so the test also
  // proves that bad neighbours do not discard a valid value. The temporary stream closes at the
  // end of the statement, so the file is complete before it is read.
  std::ofstream(file) << R"({"region": "Mars", "testDevice": 1, "latency": -2,
      "headlessAnswer": "maybe", "headlessAnswerSeconds": 0.5, "title": 3})";
  // The errors are expected here, so they are kept off the console; the capture still collects
  // them for the checks.
  rt::Log::setStderr(false);
  rt::LogCapture logs;
  auto s = loadSimulatedConsentSettings(file);
  rt::Log::setStderr(true);
  std::filesystem::remove(file);
  // Compared with a default-constructed object and not with literals, so changing a default does
  // not break the test.
  const SimulatedConsentSettings defaults;
  EXPECT_EQ(s.insideEea, defaults.insideEea);
  EXPECT_EQ(s.testDevice, defaults.testDevice);
  EXPECT_EQ(s.latency, defaults.latency);
  EXPECT_EQ(s.headlessAnswer, defaults.headlessAnswer);
  EXPECT_EQ(s.title, defaults.title);
  EXPECT_EQ(s.headlessAnswerSeconds, 0.5);
  for (const char* key : {"region: \"Mars\" is not one of EEA, outside", "testDevice: not true",
                          "latency: -2", "headlessAnswer: \"maybe\"", "title: not a text"})
    EXPECT_TRUE(logs.contains(key, rt::LogLevel::Error)) << key;
  // Exactly one error for each bad value: a sixth would mean a repeated message or a complaint
  // about the valid entry.
  EXPECT_EQ(logs.count("", rt::LogLevel::Error), 5u);
}

// The game's engine systems install the simulated service; on the shipped settings the first
// scene's consent form shows, answers by itself and is not shown again.
TEST(SimulatedConsentSystemThread, TheConsentFormRunsOnTheSimulatedServiceHeadless) {
  rt::Log::setStderr(false);
  {
    // The inner scope destroys the systems and the engine, in that order, before the check at the
    // end that no current service remains.
    rt::Engine engine;
    rt::EngineSystems systems(engine);
    ASSERT_NE(SimulatedConsentService::current(), nullptr);
    EXPECT_EQ(&Consent::get(), SimulatedConsentService::current());
    rt::LogCapture logs;
    ASSERT_TRUE(engine.loadSceneText(
        R"({"objects": [{"name": "Consent", "scripts": [{"class": "GDPR_VexaManager"}]}]})",
        "consent scene", "ConsentScene"));
    SimulatedConsentService& service = *SimulatedConsentService::current();
    bool shown = false;
    // Allows up to 60 frames of 1/60 s, one second in all, for the update and the load to finish,
    // and stops at the first frame with the form up so that its automatic answer is still to come.
    for (int i = 0; i < 60 && !shown; ++i) {
      engine.runFrame(1.0 / 60);
      shown = service.form().shown;
    }
    EXPECT_TRUE(shown);
    // Long enough for the headless answer to be given; a form shown again after it would still be
    // up and fail the next check.
    engine.runFor(3);
    EXPECT_FALSE(service.form().shown);
    EXPECT_EQ(service.decision(), ConsentChoice::Consent);
    EXPECT_EQ(service.consentStatus(), ConsentStatus::Obtained);
    // The script still holds a form although none is on screen.
    EXPECT_NE(engine.findFirst<GDPR_VexaManager>()->_consentForm, nullptr);
    EXPECT_FALSE(logs.contains("", rt::LogLevel::Error));
  }
  EXPECT_EQ(SimulatedConsentService::current(), nullptr);
  rt::Log::setStderr(true);
}

}  // namespace
}  // namespace adtest
