// The ad manager's network callbacks may come on any thread, also while the main thread destroys
// the manager. They read nothing of it there: the work waits for the main thread, and finds the
// manager gone. Run under the tsan preset, this is the probe for races on the manager.
#include <atomic>
#include <thread>

#include "ads_fixture.h"

namespace adtest {
namespace {

using M = VexaAdmobAdsManager;

TEST_F(AdsTest, CallbacksFromANetworkThreadWhileTheManagerGoesTouchNothing) {
  M* m = startedManager();
  auto first = banner("t-sb1-m");
  auto second = banner("t-sb2-m");
  ASSERT_TRUE(first && second);
  clearRecords();
  std::atomic<bool> go{false};
  std::thread network([&] {
    while (!go) std::this_thread::yield();
    first->fireLoaded();
    second->fireLoadFailed(rt::ads::AdError{3, "No fill"});
  });
  go = true;
  destroy(&m->gameObject());
  frame();  // the manager is gone at the end of this frame
  network.join();
  frame();  // whatever the callbacks queued runs now, and finds no manager
  EXPECT_EQ(rt::findFirst<M>(), nullptr);
  EXPECT_FALSE(M::isSmallBannerLoadedFirst);
  EXPECT_EQ(events("FirstSmallBanner_M_Loaded_Ecpm"), 0u);
}

}  // namespace
}  // namespace adtest
