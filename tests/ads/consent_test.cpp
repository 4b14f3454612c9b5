// The consent form on the fake consent service: the request, when the form is shown, the form
// coming back while consent stays required, and errors as error lines.
#include <gtest/gtest.h>

#include <thread>

#include "ads/GDPR_VexaManager.h"
#include "platform/consent/simulated/fake_consent_service.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace adtest {
namespace {

using rt::LogLevel;
using rt::consent::ConsentError;
using rt::consent::ConsentStatus;
using rt::consent::DebugGeography;
using Calls = std::vector<std::string>;

class ConsentForm : public ::testing::Test {
 protected:
  ConsentForm() { rt::Log::setStderr(false); }
  ~ConsentForm() override { rt::Log::setStderr(true); }

  // A scene with the manager, started: the update has been asked for.
  GDPR_VexaManager* started() {
    EXPECT_TRUE(engine.loadSceneText(
        R"({"objects": [{"name": "Consent", "scripts": [{"class": "GDPR_VexaManager"}]}]})",
        "consent scene", "ConsentScene"));
    frame();
    return engine.findFirst<GDPR_VexaManager>();
  }
  // started(), the update answered without error and handed to the main thread.
  GDPR_VexaManager* updated() {
    GDPR_VexaManager* m = started();
    EXPECT_TRUE(service.answerUpdate());
    frame();
    return m;
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0 / 60);
  }

  rt::Engine engine;
  rt::consent::FakeConsentService service;
  rt::LogCapture logs;
};

TEST_F(ConsentForm, TheRequestAsksForTheEuropeanFormForAnAdultWithoutTestDevices) {
  started();
  EXPECT_EQ(service.calls(), Calls{"update"});
  auto p = service.lastParameters();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->tagForUnderAgeOfConsent);
  EXPECT_EQ(p->debugSettings.geography, DebugGeography::EEA);
  EXPECT_TRUE(p->debugSettings.testDeviceHashedIds.empty());
}

TEST_F(ConsentForm, TheAnswersActOnTheMainThreadOnly) {
  started();
  service.setStatus(ConsentStatus::Required);
  ASSERT_TRUE(service.answerUpdate());
  EXPECT_EQ(service.count("loadForm"), 0u) << "waits for the next frame";
  frame();
  EXPECT_EQ(service.count("loadForm"), 1u);
  auto form = service.answerLoad();
  EXPECT_EQ(form->shows(), 0);
  frame();
  EXPECT_EQ(form->shows(), 1);
}

TEST_F(ConsentForm, WithoutAnAvailableFormNothingLoads) {
  service.setFormAvailable(false);
  updated();
  frame(3);
  EXPECT_EQ(service.calls(), Calls{"update"});
  EXPECT_TRUE(logs.lines().empty());
}

// Only "required" shows the form; every other state keeps it without showing it.
TEST_F(ConsentForm, TheLoadedFormIsKeptAndShownOnlyWhileConsentIsRequired) {
  for (ConsentStatus status : {ConsentStatus::Unknown, ConsentStatus::NotRequired,
                               ConsentStatus::Required, ConsentStatus::Obtained}) {
    SCOPED_TRACE(static_cast<int>(status));
    service.setStatus(status);
    GDPR_VexaManager* m = updated();
    auto form = service.answerLoad();
    ASSERT_TRUE(form);
    frame();
    EXPECT_EQ(m->_consentForm, form);
    EXPECT_EQ(form->shows(), status == ConsentStatus::Required ? 1 : 0);
    engine.destroy(&m->gameObject());
    frame();
  }
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(ConsentForm, ADismissedFormComesBackWhileConsentStaysRequired) {
  service.setStatus(ConsentStatus::Required);
  GDPR_VexaManager* m = updated();
  auto first = service.answerLoad();
  frame();
  ASSERT_TRUE(first->fireDismissed(std::nullopt));
  frame();
  auto second = service.answerLoad();
  ASSERT_TRUE(second);
  frame();
  EXPECT_EQ(second->shows(), 1);
  EXPECT_EQ(m->_consentForm, second);

  // The player has chosen: the next form is loaded and kept, not shown.
  service.setStatus(ConsentStatus::Obtained);
  ASSERT_TRUE(second->fireDismissed(std::nullopt));
  frame();
  auto third = service.answerLoad();
  frame(3);
  EXPECT_EQ(third->shows(), 0);
  EXPECT_EQ(m->_consentForm, third);
  EXPECT_EQ(service.calls(),
            (Calls{"update", "loadForm", "form.show", "loadForm", "form.show", "loadForm"}));
}

// Each error is one error line with the service's text, and the sequence ends there. A load that
// brings neither a form nor an error is bad data, and ends it too.
TEST_F(ConsentForm, ErrorsAreErrorLinesAndEndTheSequence) {
  const ConsentError error{7, "the network is down"};
  struct Case {
    const char* step;
    std::string line;
    Calls calls;
  };
  const std::vector<Case> cases{
      {"update", "Consent information update failed: code 7: the network is down", {"update"}},
      {"load", "Consent form failed to load: code 7: the network is down", {"update", "loadForm"}},
      {"empty load",
       "Consent form load answered with neither a form nor an error; no form shown",
       {"update", "loadForm"}},
      {"show",
       "Consent form failed to show: code 7: the network is down",
       {"update", "loadForm", "form.show"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    rt::consent::FakeConsentService fresh;
    fresh.setStatus(ConsentStatus::Required);
    logs.clear();
    GDPR_VexaManager* m = started();
    const std::string step = c.step;
    fresh.answerUpdate(step == "update" ? std::optional(error) : std::nullopt);
    frame();
    if (step == "load") fresh.failLoad(error);
    if (step == "empty load") fresh.failLoad(std::nullopt);
    if (step == "show") {
      auto form = fresh.answerLoad();
      frame();
      form->fireDismissed(error);
    }
    frame(3);
    EXPECT_EQ(fresh.calls(), c.calls);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(logs.lines()[0].text, c.line);
    engine.destroy(&m->gameObject());
    frame();
  }
}

TEST_F(ConsentForm, AnswersForAManagerThatIsGoneAreDropped) {
  service.setStatus(ConsentStatus::Required);
  GDPR_VexaManager* m = started();
  engine.destroy(&m->gameObject());
  frame();
  ASSERT_TRUE(service.answerUpdate());
  frame(2);
  EXPECT_EQ(service.calls(), Calls{"update"});
}

using ConsentFormThread = ConsentForm;

// The service answers from threads of its own while the main thread runs frames.
TEST_F(ConsentFormThread, AnswersFromServiceThreadsRunTheSequenceOnTheMainThread) {
  service.setStatus(ConsentStatus::Required);
  GDPR_VexaManager* m = started();
  std::thread([&] { service.answerUpdate(); }).join();
  frame();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::shared_ptr<rt::consent::FakeConsentForm> form;
    std::thread network([&] {
      while (!(form = service.answerLoad())) std::this_thread::yield();
    });
    for (int i = 0; i < 50; ++i) frame();
    network.join();
    frame();
    ASSERT_EQ(form->shows(), 1);
    EXPECT_EQ(m->_consentForm, form);
    std::thread([&] { form->fireDismissed(std::nullopt); }).join();
    frame();
  }
  EXPECT_EQ(service.count("form.show"), 20u);
}

}  // namespace
}  // namespace adtest
