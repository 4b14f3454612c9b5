#include "promo/cpManager.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/http/http.h"

namespace {

// The backend's numbers often end in a line break, so white space around them is allowed.
bool readDecimal(std::string_view text, float& out) {
  const char* kSpace = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  float value = 0;
  if (!rt::parseNumber(text, value) || !std::isfinite(value)) return false;
  out = value;
  return true;
}

std::string inQuotes(const std::string& text) {
  return rt::Value(text).toString();
}

}  // namespace

void cpManager::awake() {
  if (instance && instance.get() != this) {
    rt::destroy(&gameObject());
    return;
  }
  instance = this;
  rt::engine().keepAcrossLoads(&gameObject());
}

void cpManager::start() {
  // A later copy destroys itself on waking, but the destroy only lands at the end of the frame.
  if (instance.get() != this) return;
  fetchEntries();
  if (!isAdBackendCall) return;
  startRoutine(fetchAdsStatus());
  startRoutine(fetchBannerStatus());
  const std::string version = rt::App::get().version();
  if (!readDecimal(version, versionID))
    rt::Log::debug("cpManager: the app version " + inQuotes(version) + " is not a decimal number");
}

void cpManager::fetchEntries() {
  // Every entry at once: one slow server holds back only its own tile, never the later ones.
  for (size_t i = 0; i < _links.size(); ++i) {
    startRoutine(fetchPicture(i));
    startRoutine(fetchLink(i));
  }
}

rt::Routine cpManager::fetchPicture(size_t i) {
  auto request = rt::Http::get().getPicture(_links[i].ImageUrl);
  co_await rt::untilDone(request);
  const rt::HttpResult& r = request->result();
  // A body that is no picture keeps what the entry had; the client has said why.
  if (!r.connectionError && r.picture && i < _links.size()) _links[i].CpTexture = r.picture;
}

rt::Routine cpManager::fetchLink(size_t i) {
  auto request = rt::Http::get().getText(_links[i].TextUrl);
  co_await rt::untilDone(request);
  const rt::HttpResult& r = request->result();
  if (r.connectionError || i >= _links.size()) co_return;
  rt::Log::debug(r.text);
  _links[i].Link = r.text;
}

rt::Routine cpManager::fetchAdsStatus() {
  auto request = rt::Http::get().getText(AdsStatusLink);
  co_await rt::untilDone(request);
  const rt::HttpResult& r = request->result();
  rt::Log::debug(r.text);
  getAdsStatus = r.text;
  if (!readDecimal(r.text, AdsVersionID) && !r.connectionError)
    rt::Log::error("cpManager: the ad status " + inQuotes(r.text) + " from " +
                   inQuotes(AdsStatusLink) + " is not a decimal number");
}

rt::Routine cpManager::fetchBannerStatus() {
  auto request = rt::Http::get().getText(bannerAdLink);
  co_await rt::untilDone(request);
  rt::Log::debug(request->result().text);
  getBannerStatus = request->result().text;
}

RT_REFLECT(cpManager, rt::Component) {
  t.staticField("instance", &cpManager::instance);
  t.field("_links", &cpManager::_links);
  t.field("isAdBackendCall", &cpManager::isAdBackendCall);
  t.field("AdsStatusLink", &cpManager::AdsStatusLink);
  t.field("getAdsStatus", &cpManager::getAdsStatus);
  t.field("bannerAdLink", &cpManager::bannerAdLink);
  t.field("getBannerStatus", &cpManager::getBannerStatus);
  t.field("AdsVersionID", &cpManager::AdsVersionID);
  t.field("versionID", &cpManager::versionID);
}
