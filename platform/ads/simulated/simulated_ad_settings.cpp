// Reads assets/ads/simulated_network.json. Every value is optional; what is missing keeps its
// default, and what is wrong is named in an error line and skipped.
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ads/simulated/simulated_ad_network.h"
#include "platform/core/json_read.h"
#include "platform/core/log.h"

namespace rt::ads {
namespace {

using nlohmann::json;

// Each reading method writes its target only when the value is good, so whatever the caller put
// there beforehand serves as the default. Keys are built up on the way down, as in `units.x.fill`,
// to name the exact place in an error.
struct Reader {
  std::string file;

  void bad(const std::string& key, const std::string& why) const {
    Log::error("simulated ad settings '" + file + "': " + key + ": " + why + "; default kept");
  }
  // A missing key is silent; a wrong one is logged and leaves `out` as it was. A fill of 1.5 is
  // reported as outside 0 to 1 and the earlier value stays.
  void number(const json& j, const char* name, const std::string& key, double& out, double lo,
              double hi) const {
    if (!j.contains(name)) return;
    const json& v = j.at(name);
    if (!v.is_number()) return bad(key + name, "not a number");
    const double d = v.get<double>();
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(d >= lo && d <= hi))
      return bad(key + name, std::to_string(d) + " is outside " + std::to_string(lo) + " to " +
                                 std::to_string(hi));
    out = d;
  }
  void flag(const json& j, const char* name, const std::string& key, bool& out) const {
    if (!j.contains(name)) return;
    if (!j.at(name).is_boolean()) return bad(key + name, "not true or false");
    out = j.at(name).get<bool>();
  }
  // Takes the starting values by copy and overrides them one by one, so a bad field loses only
  // itself.
  SimulatedUnit unit(const json& j, const std::string& key, SimulatedUnit u) const {
    if (!j.is_object()) {
      bad(key, "not an object");
      return u;
    }
    constexpr double kLongest = 3600;
    number(j, "fill", key + ".", u.fill, 0, 1);
    number(j, "latency", key + ".", u.latency, 0, kLongest);
    number(j, "showFailure", key + ".", u.showFailure, 0, 1);
    flag(j, "test", key + ".", u.test);
    return u;
  }
  // A list in the file replaces the built-in adapters as a whole, so an empty list leaves none.
  // Faulty entries are skipped and the others kept.
  void adapters(const json& j, SimulatedAdSettings& s) const {
    if (!j.contains("adapters")) return;
    if (!j.at("adapters").is_array()) return bad("adapters", "not a list");
    AdapterStatusMap map;
    for (size_t i = 0; i < j.at("adapters").size(); ++i) {
      const json& a = j.at("adapters")[i];
      const std::string key = "adapters[" + std::to_string(i) + "]";
      if (!a.is_object() || !a.contains("className") || !a.at("className").is_string()) {
        bad(key, "needs a className text");
        continue;
      }
      // Stays true when the key is missing or is not a boolean.
      bool ready = true;
      flag(a, "ready", key + ".", ready);
      map.emplace_back(a.at("className").get<std::string>(),
                       ready ? AdapterState::Ready : AdapterState::NotReady);
    }
    s.adapters = std::move(map);
  }
  void paid(const json& j, SimulatedAdSettings& s) const {
    if (!j.contains("paid")) return;
    const json& p = j.at("paid");
    if (!p.is_object()) return bad("paid", "not an object");
    if (p.contains("amount")) {
      // Accepts only JSON integers: 1000 passes, but 1000.0 is parsed as a floating-point number
      // and refused. Amount and currency are judged separately, so one can change without the
      // other.
      if (p.at("amount").is_number_integer())
        s.paid.amount = p.at("amount").get<int64_t>();
      else
        bad("paid.amount", "not a whole number");
    }
    if (p.contains("currency")) {
      if (p.at("currency").is_string())
        s.paid.currencyCode = p.at("currency").get<std::string>();
      else
        bad("paid.currency", "not a text");
    }
  }
};

}  // namespace

SimulatedAdSettings loadSimulatedAdSettings(const std::filesystem::path& file) {
  SimulatedAdSettings s;
  Reader r{file.string()};
  json j;
  std::string error;
  JsonReadOptions opts;
  opts.ignoreComments = true;
  if (!parseJsonFile(file, j, error, opts)) {
    Log::error("simulated ad settings " + error + "; every unit fills");
    return s;
  }
  if (!j.is_object()) {
    Log::error("simulated ad settings '" + r.file + "': not a JSON object; every unit fills");
    return s;
  }
  constexpr double kLongest = 3600;
  r.number(j, "initSeconds", "", s.initSeconds, 0, kLongest);
  r.number(j, "fullScreenSeconds", "", s.fullScreenSeconds, 0, kLongest);
  r.number(j, "rewardSeconds", "", s.rewardSeconds, 0, kLongest);
  // Goes through a double to share the range check; a double holds every 32-bit integer exactly. A
  // fraction is cut off, so 7.9 becomes 7.
  double seed = s.seed;
  r.number(j, "seed", "", seed, 0, 4294967295.0);
  s.seed = static_cast<uint32_t>(seed);
  r.adapters(j, s);
  r.paid(j, s);
  // Must come before the units, which start from these values: with a default latency of 2, a unit
  // that sets only its fill also waits 2 seconds.
  if (j.contains("defaults")) s.defaults = r.unit(j.at("defaults"), "defaults", s.defaults);
  if (j.contains("units")) {
    if (!j.at("units").is_object()) {
      r.bad("units", "not an object");
    } else {
      for (const auto& [id, u] : j.at("units").items())
        s.units[id] = r.unit(u, "units." + id, s.defaults);
    }
  }
  return s;
}

}  // namespace rt::ads
