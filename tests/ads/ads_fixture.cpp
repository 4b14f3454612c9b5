/*
 * Sets up the engine, recorders and scene that the ad tests share. The constructor resets static
 * state left by an earlier test and routes analytics to this object; makeManager writes a scene as
 * JSON text from the options and loads it; startedManager carries on to a finished initialization
 * with empty records.
 */
#include "ads_fixture.h"

#include "ads/LoadingAds.h"
#include "ads/adsManager.h"
#include "platform/core/app.h"

namespace adtest {
namespace {

// Fills each field from the set and a slot, so a unit can be traced back to the set it came from.
// Texts go in unescaped, so a quote or backslash would break the JSON.
std::string idSet(std::string_view set, std::string_view gameId) {
  auto f = [&](const char* field, const char* slot) {
    return std::string("\"") + field + "\": \"" + id(set, slot) + "\"";
  };
  return "{\"VantorId\": \"" + std::string(gameId) + "\", " +
         f("Vantor_Interstitial_ID", "fb-int") + ", " + f("Vantor_RewardedVideo", "fb-rv") + ", " +
         f("AdmobAPPID", "app") + ", " + f("Intersitial", "int") + ", " +
         f("SmallBanner_1_Medium_Ecpm", "sb1-m") + ", " + f("Small_banners_1_Low_Ecpm", "sb1-l") +
         ", " + f("SmallBanner_2_Medium_Ecpm", "sb2-m") + ", " +
         f("Small_banners_2_Low_Ecpm", "sb2-l") + ", " + f("MediumBanner_Medium_Ecpm", "mb-m") +
         ", " + f("MediumBanner_Low_Ecpm", "mb-l") + ", " + f("RewardedVideo", "rv") + ", " +
         f("RewardedInt", "ri") + "}";
}

// JSON needs the words; std::to_string would give 1 or 0.
const char* boolText(bool b) {
  return b ? "true" : "false";
}

}  // namespace

AdsTest::AdsTest() {
  VexaAdmobAdsManager::ResetRunState();
  LoadingAds::Notify = nullptr;
  adsManager::instance = nullptr;
  rt::App::headless().network = rt::Reachability::ViaLocalArea;
  rt::App::headless().sleepTimeout = -2;
  rt::Analytics::use(&analytics);
  rt::Log::setStderr(false);
}

AdsTest::~AdsTest() {
  // Unhooks the recorder, a member that is about to be destroyed.
  rt::Analytics::use(nullptr);
  rt::Log::setStderr(true);
}

VexaAdmobAdsManager* AdsTest::makeManager(const ManagerOptions& o) {
  const std::string scene =
      std::string(R"({"objects": [{"name": "Ads", "scripts": [{"class": "VexaAdmobAdsManager",)") +
      "\"EnableTestModeAds\": " + boolText(o.testMode) +
      ", \"TwoBanners\": " + boolText(o.twoBanners) +
      ", \"DisableDebugLogs\": " + boolText(o.disableDebugLogs) +
      ", \"banner1\": " + std::to_string(o.banner1) +
      ", \"banner2\": " + std::to_string(o.banner2) +
      ", \"TestAdmob_Ads_ID\": " + idSet("t", "test-game") +
      ", \"AndroidAdmob_Ads_ID\": " + idSet("r", "release-game") + "}]}]}";
  // A failed load is recorded but does not stop here, so the result can be null.
  EXPECT_TRUE(engine.loadSceneText(scene, "ads manager scene", "AdsScene"));
  auto all = engine.findAll<VexaAdmobAdsManager>();
  return all.empty() ? nullptr : all.back();
}

VexaAdmobAdsManager* AdsTest::startedManager(const ManagerOptions& o) {
  VexaAdmobAdsManager* m = makeManager(o);
  frame();
  EXPECT_TRUE(
      fake.primary.completeInitialization({{"Simulated.MobileAds", rt::ads::AdapterState::Ready}}));
  // Drops the startup records, so a test sees only what follows.
  clearRecords();
  return m;
}

size_t AdsTest::count(rt::LogLevel level, std::string_view text) const {
  size_t n = 0;
  for (const auto& line : logs.lines())
    if (line.level == level && line.text == text) ++n;
  return n;
}

std::shared_ptr<rt::ads::FakeBannerView> AdsTest::banner(std::string_view unit) const {
  std::shared_ptr<rt::ads::FakeBannerView> found;
  // There is no break: of several banners with the same unit the last in the list wins, and no
  // match gives null.
  for (auto& b : fake.primary.banners())
    if (b->unit() == unit) found = b;
  return found;
}

}  // namespace adtest
