// What the ad tests share: an engine, the fake networks installed, analytics recorded, logs
// captured, and a mediation manager made from a scene with two identifier sets ("t-..." for test
// mode, "r-..." for release).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ads/VexaAdmobAdsManager.h"
#include "platform/ads/simulated/fake_ad_network.h"
#include "platform/analytics/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace adtest {

// The identifier of one slot in the set with that prefix ("t" or "r"), e.g. id("t", "int").
inline std::string id(std::string_view set, std::string_view slot) {
  return std::string(set) + "-" + std::string(slot);
}

struct ManagerOptions {
  bool testMode = true;
  bool twoBanners = true;
  bool disableDebugLogs = false;
  int banner1 = 0;  // top
  int banner2 = 1;  // bottom
};

class AdsTest : public ::testing::Test {
 protected:
  AdsTest();
  ~AdsTest() override;

  // A scene holding a new manager, loaded now (awake has run, start has not).
  VexaAdmobAdsManager* makeManager(const ManagerOptions& options = {});
  // makeManager, one frame (start), and the primary network reporting a ready "MobileAds"
  // adapter: the start-up loads are asked for. Analytics and logs are cleared afterwards.
  VexaAdmobAdsManager* startedManager(const ManagerOptions& options = {});

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0 / 60);
  }
  bool debugLine(std::string_view text) const { return count(rt::LogLevel::Debug, text) > 0; }
  bool errorLine(std::string_view text) const { return count(rt::LogLevel::Error, text) > 0; }
  // Lines equal to `text`.
  size_t count(rt::LogLevel level, std::string_view text) const;
  size_t events(std::string_view name) const { return analytics.count(name); }
  void clearRecords() {
    logs.clear();
    analytics.clear();
    fake.log->clear();
  }

  // The banner made for a unit, the latest if several; null when none was.
  std::shared_ptr<rt::ads::FakeBannerView> banner(std::string_view unit) const;
  std::vector<std::string> calls() const { return fake.log->entries(); }

  rt::Engine engine;
  rt::ads::FakeAdNetworks fake{engine.mainThreadQueue()};
  rt::RecordingAnalytics analytics;
  rt::LogCapture logs;
};

}  // namespace adtest
