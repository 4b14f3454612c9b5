/*
 * Stores the consent decision as JSON and judges whether a stored one still counts.
 * readConsentRecord hands back a record only when each field has the expected type, and judge
 * takes that optional as it is, so an unreadable file and an absent one both end as Missing. Times
 * are seconds since 1970 throughout, which lets utcNow feed both the record and the judgement.
 */
#include "platform/consent/consent_record.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/log.h"

namespace rt::consent {

const char* label(ConsentChoice choice) {
  switch (choice) {
    case ConsentChoice::Consent:
      return "Consent";
    case ConsentChoice::DoNotConsent:
      return "Do not consent";
    case ConsentChoice::Close:
      return "Close";
  }
  // Reached only by a value outside the enumerators; it gets the label that decides nothing.
  return "Close";
}

const char* describe(RecordVerdict verdict) {
  switch (verdict) {
    case RecordVerdict::Stands:
      return "the stored choice stands";
    case RecordVerdict::Missing:
      return "no choice is stored";
    case RecordVerdict::Expired:
      return "the stored choice has expired";
    case RecordVerdict::FormChanged:
      return "the stored choice answered an older form";
  }
  return "no choice is stored";
}

// The form version is compared before the age, so a record that is both old and for another form
// reports FormChanged. A record expires at the exact limit: with validDays 2 it stands for 172,799
// seconds and has expired at 172,800.
RecordVerdict judge(const std::optional<ConsentRecord>& record, int formVersion, double validDays,
                    double nowUtc) {
  if (!record) return RecordVerdict::Missing;
  if (record->formVersion != formVersion) return RecordVerdict::FormChanged;
  const double age = nowUtc - record->answeredAtUtc;
  if (age >= validDays * 86400.0) return RecordVerdict::Expired;
  return RecordVerdict::Stands;
}

namespace {

using nlohmann::json;

constexpr const char* kConsent = "consent";
constexpr const char* kDoNotConsent = "doNotConsent";

void unreadable(const std::filesystem::path& file, const std::string& why) {
  Log::error("consent record '" + file.string() + "': " + why + "; the player will be asked again");
}

}  // namespace

std::optional<ConsentRecord> readConsentRecord(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::ifstream in(file);
  if (!in) {
    unreadable(file, "cannot be read");
    return std::nullopt;
  }
  // With exceptions off, broken JSON comes back as a discarded value, which is not an object, so
  // the next check covers both cases.
  const json j = json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) {
    unreadable(file, "not a JSON object");
    return std::nullopt;
  }
  ConsentRecord r;
  const auto choice = j.find("choice");
  if (choice == j.end() || !choice->is_string() ||
      (*choice != kConsent && *choice != kDoNotConsent)) {
    unreadable(file, "\"choice\" is not \"consent\" or \"doNotConsent\"");
    return std::nullopt;
  }
  r.choice = *choice == kConsent ? ConsentChoice::Consent : ConsentChoice::DoNotConsent;
  const auto version = j.find("formVersion");
  const auto at = j.find("answeredAtUtc");
  // A number written with a fraction, such as 3.0, is refused here, while the time below may be
  // whole or fractional.
  if (version == j.end() || !version->is_number_integer()) {
    unreadable(file, "\"formVersion\" is not a whole number");
    return std::nullopt;
  }
  if (at == j.end() || !at->is_number()) {
    unreadable(file, "\"answeredAtUtc\" is not a number");
    return std::nullopt;
  }
  r.formVersion = version->get<int>();
  r.answeredAtUtc = at->get<double>();
  return r;
}

bool writeConsentRecord(const std::filesystem::path& file, const ConsentRecord& record) {
  // Close is no decision, so nothing is written and no error is logged.
  if (record.choice == ConsentChoice::Close) return false;
  const json j = {{"choice", record.choice == ConsentChoice::Consent ? kConsent : kDoNotConsent},
                  {"formVersion", record.formVersion},
                  {"answeredAtUtc", record.answeredAtUtc}};
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    // The inner scope closes the stream before the rename, so the whole text has been handed over
    // when the file takes its final name.
    std::ofstream out(temp, std::ios::trunc);
    out << j.dump(2) << "\n";
    out.flush();
    // Checked after the flush, since a full disk may show only when the buffered text is written
    // out.
    if (!out) {
      Log::error("consent record '" + temp.string() + "': cannot be written; the old one is kept");
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    Log::error("consent record '" + file.string() + "': cannot be replaced (" + ec.message() +
               "); the old one is kept");
    // This overwrites ec, so the rename's message has to be logged first.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

double utcNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace rt::consent
