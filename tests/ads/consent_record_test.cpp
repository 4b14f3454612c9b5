// The consent decision kept on the device: when a stored record stands, and the simulated service
// that reads it at start and writes it when the player answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/consent/consent_record.h"
#include "platform/consent/simulated/simulated_consent_service.h"
#include "platform/core/log.h"

namespace {

using namespace rt::consent;

// Converts days to the seconds in which the record times and the injected clock count; judge
// itself takes its lifetime in days, so 365 there means 365 * 86400 = 31,536,000 seconds.
constexpr double kDay = 86400;

TEST(ConsentRecord, ARecordStandsForItsFormVersionUntilItExpires) {
  const double t0 = 1.7e9;
  const ConsentRecord answered{ConsentChoice::DoNotConsent, 3, t0};
  struct Case {
    std::optional<ConsentRecord> record;
    int formVersion;
    double now;
    RecordVerdict verdict;
  };
  // The lifetime's end is exclusive: 364.9 days after the answer the record stands, at exactly 365
  // it has expired. The FormChanged cases sit one second after the answer, so age cannot be what
  // rejects them.
  const Case cases[] = {
      {std::nullopt, 3, t0, RecordVerdict::Missing},
      {answered, 3, t0 + 364.9 * kDay, RecordVerdict::Stands},
      {answered, 3, t0 + 365 * kDay, RecordVerdict::Expired},
      {answered, 4, t0 + 1, RecordVerdict::FormChanged},
      {answered, 2, t0 + 1, RecordVerdict::FormChanged},  // a form rolled back is a change too
  };
  for (const Case& c : cases)
    EXPECT_EQ(judge(c.record, c.formVersion, 365, c.now), c.verdict) << describe(c.verdict);
}

// Each test owns one directory and one consent.json, which outlive the service: a relaunch
// replaces the service and keeps the file, so whatever is remembered has come from disk. Two times
// run side by side: clock is the date used to stamp and judge records, while now is the running
// service's own time, moved only by advance.
class ConsentOnDevice : public ::testing::Test {
 protected:
  ConsentOnDevice() {
    dir = std::filesystem::temp_directory_path() /
          ("roadtest_consent_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Seed and test name can repeat between runs, and a leftover consent.json would let a first
    // launch find a record.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / "consent.json";
  }
  ~ConsentOnDevice() override { std::filesystem::remove_all(dir); }

  // A launch: a new service on the same file, its consent information updated. Returns the state
  // the game's consent manager would see.
  ConsentStatus launch(int formVersion = 1) {
    SimulatedConsentSettings s;
    s.formVersion = formVersion;
    s.headlessAnswer = answer;
    service = std::make_unique<SimulatedConsentService>(s, file, [this] { return clock; });
    // A new service counts its time from zero. After a form now is about 2.5, so without the reset
    // advance(0.5) would make no step at all.
    now = 0;
    bool updated = false;
    service->requestConsentInfoUpdate({}, [&](const auto& e) { updated = !e; });
    advance(0.5);
    EXPECT_TRUE(updated);
    return service->consentStatus();
  }
  // The form, shown and answered by itself (the headless answer), as on a first start.
  void answerTheForm() {
    std::shared_ptr<ConsentForm> form;
    service->loadConsentForm([&](auto f, const auto&) { form = std::move(f); });
    advance(now + 0.5);
    // A fatal assertion in a helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(form);
    bool dismissed = false;
    form->show([&](const auto& e) { dismissed = !e; });
    advance(now + 1.5);
    EXPECT_TRUE(dismissed);
  }
  void advance(double t) {
    // The target is a point in time, not a duration, and one already reached does nothing. The
    // 1e-9 absorbs rounding in the repeated 0.05 steps, so going from 0 to 0.5 takes ten steps and
    // never an eleventh.
    for (; now + 1e-9 < t; now += 0.05) service->advanceTo(now + 0.05);
  }

  std::filesystem::path dir, file;
  std::unique_ptr<SimulatedConsentService> service;
  ConsentChoice answer = ConsentChoice::Consent;
  double clock = 1.7e9;
  double now = 0;
  rt::LogCapture logs;
};

TEST_F(ConsentOnDevice, AskedOnceThenRememberedUntilTheFormChangesOrTheChoiceExpires) {
  answer = ConsentChoice::DoNotConsent;
  ASSERT_EQ(launch(), ConsentStatus::Required);
  answerTheForm();
  ASSERT_EQ(readConsentRecord(file)->choice, ConsentChoice::DoNotConsent);

  EXPECT_EQ(launch(), ConsentStatus::Obtained) << "the second launch does not ask";
  EXPECT_EQ(service->decision(), ConsentChoice::DoNotConsent);

  EXPECT_EQ(launch(2), ConsentStatus::Required) << "a new form asks again";
  answer = ConsentChoice::Consent;
  answerTheForm();
  EXPECT_EQ(readConsentRecord(file)->formVersion, 2);
  EXPECT_EQ(launch(2), ConsentStatus::Obtained);

  // The form version stays at 2, so only the record's age, 366 days, can make the service ask
  // again.
  clock += 366 * kDay;
  EXPECT_EQ(launch(2), ConsentStatus::Required) << "an old choice asks again";
}

TEST_F(ConsentOnDevice, ClosingTheFormStoresNothingAndKeepsAnEarlierChoice) {
  answer = ConsentChoice::Close;
  launch();
  answerTheForm();
  EXPECT_FALSE(std::filesystem::exists(file));

  // Written past the service, with launch's default form version and the current clock, so that
  // the next launch finds a record that stands.
  writeConsentRecord(file, {ConsentChoice::Consent, 1, clock});
  ASSERT_EQ(launch(), ConsentStatus::Obtained);
  answerTheForm();  // the privacy options, closed again
  EXPECT_EQ(readConsentRecord(file)->choice, ConsentChoice::Consent);
  EXPECT_EQ(launch(), ConsentStatus::Obtained);
}

TEST_F(ConsentOnDevice, AnUnreadableRecordIsNamedAndThePlayerAskedAgain) {
  for (const char* body :
       {"not json", R"({"choice": "maybe", "formVersion": 1, "answeredAtUtc": 1})",
        R"({"choice": "consent", "formVersion": "1", "answeredAtUtc": 1})"}) {
    SCOPED_TRACE(body);
    std::ofstream(file) << body;
    logs.clear();
    EXPECT_EQ(launch(), ConsentStatus::Required);
    // The empty text counts every error line. Together with the next check it shows that the one
    // error logged is the one naming the file.
    EXPECT_EQ(logs.count("", rt::LogLevel::Error), 1u);
    EXPECT_EQ(logs.count("consent record '" + file.string() + "'", rt::LogLevel::Error), 1u);
  }
  // The service still running was launched on the last bad body, so this answer has to overwrite
  // an existing file.
  answerTheForm();
  EXPECT_EQ(readConsentRecord(file)->choice, ConsentChoice::Consent) << "answering mends it";
}

}  // namespace
