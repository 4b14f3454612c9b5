// The player's consent decision as the device keeps it between runs: the choice, the version of
// the form it answered and when (UTC). A consent platform asks again when there is no record,
// when the record has expired, or when the form has changed since it was answered.
//
// The record is a small JSON file in the data folder, written whole to a temporary file and then
// renamed over the old one, so a crash mid-write leaves the previous decision in place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rt::consent {

enum class ConsentChoice { Consent, DoNotConsent, Close };
const char* label(ConsentChoice choice);

struct ConsentRecord {
  ConsentChoice choice = ConsentChoice::Consent;  // Consent or DoNotConsent; Close decides nothing
  int formVersion = 0;
  double answeredAtUtc = 0;  // seconds since 1970-01-01 UTC
};

// Why a stored record does or does not stand for the current form.
enum class RecordVerdict { Stands, Missing, Expired, FormChanged };
const char* describe(RecordVerdict verdict);

RecordVerdict judge(const std::optional<ConsentRecord>& record, int formVersion, double validDays,
                    double nowUtc);

// Absent when the file is not there. A file that cannot be read or holds something else is an
// error line naming it, and reads as absent: the player is asked again.
std::optional<ConsentRecord> readConsentRecord(const std::filesystem::path& file);
// False, with an error line, when the file cannot be written; the old record is left as it was.
bool writeConsentRecord(const std::filesystem::path& file, const ConsentRecord& record);

double utcNow();

}  // namespace rt::consent
