// Reads assets/ads/simulated_consent.json. Every value is optional; what is missing keeps its
// default, and what is wrong is named in an error line and skipped.
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/consent/simulated/simulated_consent_service.h"
#include "platform/core/json_read.h"
#include "platform/core/log.h"

namespace rt::consent {
namespace {

using nlohmann::json;

// Each reading method writes `out` only when the key is present and its value valid, so callers
// pass a field that already holds its default. The JSON is held by reference and must outlive the
// reader.
struct Reader {
  std::string file;
  const json& j;

  void bad(const std::string& key, const std::string& why) const {
    Log::error("simulated consent settings '" + file + "': " + key + ": " + why + "; default kept");
  }
  void number(const char* key, double& out, double lo, double hi) const {
    if (!j.contains(key)) return;
    const json& v = j.at(key);
    if (!v.is_number()) return bad(key, "not a number");
    const double d = v.get<double>();
    // Written as a negated range test so that NaN, which fails every comparison, is rejected as
    // well.
    if (!(d >= lo && d <= hi))
      return bad(key, std::to_string(d) + " is outside " + std::to_string(lo) + " to " +
                          std::to_string(hi));
    out = d;
  }
  void flag(const char* key, bool& out) const {
    if (!j.contains(key)) return;
    if (!j.at(key).is_boolean()) return bad(key, "not true or false");
    out = j.at(key).get<bool>();
  }
  void text(const char* key, std::string& out) const {
    if (!j.contains(key)) return;
    if (!j.at(key).is_string()) return bad(key, "not a text");
    out = j.at(key).get<std::string>();
  }
  // One of `names`, in the order of the values they stand for.
  template <class E, size_t N>
  void oneOf(const char* key, E& out, const std::array<const char*, N>& names,
             const std::array<E, N>& values) const {
    std::string given;
    if (!j.contains(key)) return;
    // For a value that is not a string, text() logs the error and leaves `given` empty; the string
    // check after the loop then avoids a second error line for the same key.
    text(key, given);
    for (size_t i = 0; i < N; ++i)
      if (given == names[i]) {
        out = values[i];
        return;
      }
    if (j.at(key).is_string()) {
      std::string list;
      for (const char* n : names) list += std::string(list.empty() ? "" : ", ") + n;
      bad(key, "\"" + given + "\" is not one of " + list);
    }
  }
};

}  // namespace

SimulatedConsentSettings loadSimulatedConsentSettings(const std::filesystem::path& file) {
  SimulatedConsentSettings s;
  json j;
  std::string error;
  JsonReadOptions opts;
  opts.ignoreComments = true;
  if (!parseJsonFile(file, j, error, opts)) {
    Log::error("simulated consent settings " + error + "; the defaults stand");
    return s;
  }
  // Key lookups on a list or a bare number would find nothing, and the defaults would stand
  // without a word in the log.
  if (!j.is_object()) {
    Log::error("simulated consent settings '" + file.string() +
               "': not a JSON object; the defaults stand");
    return s;
  }
  Reader r{file.string(), j};
  // One hour, the upper limit for both delays, in seconds.
  constexpr double kLongest = 3600;
  r.oneOf<bool, 2>("region", s.insideEea, {"EEA", "outside"}, {true, false});
  r.flag("testDevice", s.testDevice);
  r.flag("formAvailable", s.formAvailable);
  r.number("latency", s.latency, 0, kLongest);
  r.oneOf<ConsentChoice, 3>(
      "headlessAnswer", s.headlessAnswer, {"consent", "doNotConsent", "close"},
      {ConsentChoice::Consent, ConsentChoice::DoNotConsent, ConsentChoice::Close});
  r.number("headlessAnswerSeconds", s.headlessAnswerSeconds, 0, kLongest);
  // Read as a double so that a fraction can be noticed: 2.5 casts to 2, which differs, and the
  // default is kept. An out-of-range value leaves the default in `version`, which passes the test
  // unchanged. The limit of 1e6 keeps the cast within int.
  double version = s.formVersion;
  r.number("formVersion", version, 0, 1e6);
  if (version != static_cast<int>(version))
    r.bad("formVersion", "not a whole number");
  else
    s.formVersion = static_cast<int>(version);
  r.number("validDays", s.validDays, 0, 36500);
  r.text("title", s.title);
  r.text("message", s.message);
  return s;
}

}  // namespace rt::consent
