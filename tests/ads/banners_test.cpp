// The banners: two small slots and the medium rectangle, each falling from its medium tier to
// its low tier.
#include "ads_fixture.h"

namespace adtest {
namespace {

using rt::ads::AdError;
using rt::ads::AdPosition;
using rt::ads::AdSize;
using M = VexaAdmobAdsManager;

// What differs between the two small slots, as a player or a log reader would notice it.
struct SlotCase {
  const char* name;
  void (M::*show)();
  void (M::*hide)();
  std::string mediumUnit, lowUnit;
  AdPosition position;
  // Points at the manager's static flag, so each check reads the value of that moment, not a copy
  // taken when the table was built.
  std::atomic<bool>* loaded;
  std::atomic<AdsLoadingStatus>* status;
  const char* mediumLoadedLine;
  const char* mediumFailedLine;
  const char* lowRequestLine;
  const char* lowFailedLine;
  // The two slots report the same failure text at different levels: the first as an error, the
  // second as a debug line.
  rt::LogLevel mediumFailureChannel;
};

// The lines are compared for equality, so the uneven spellings ("Fail" and "Failed", "2nd" and
// "Second", "l" and "L") must match what the manager writes, letter for letter.
const SlotCase kSlots[] = {
    {"first", &M::Show_SmallBanner1, &M::Hide_SmallBanner1Event, "t-sb1-m", "t-sb1-l",
     AdPosition::TopLeft, &M::isSmallBannerLoadedFirst, &AdsHandler::smallBannerStatus,
     "FirstSmallBanner_M_Loaded_Ecpm", "FirstSmallBanner_M_Fail_Ecpm", "FirstSmallBanner_L_Ecpm",
     "FirstSmallBanner_l_Fail_Ecpm", rt::LogLevel::Error},
    {"second", &M::Show_SmallBanner2, &M::Hide_SmallBanner2Event, "t-sb2-m", "t-sb2-l",
     AdPosition::BottomRight, &M::isSmallBannerLoadedSecond, &AdsHandler::small2ndBannerStatus,
     "2ndSmallBanner_M_Loaded_Ecpm", "2ndSmallBanner_M_Failed_Ecpm", "SecondSmallBanner_L_Ecpm",
     "2ndSmallBanner_l_Fail_Ecpm", rt::LogLevel::Debug},
};

class AdsBanners : public AdsTest {
 protected:
  // Settings 2 and 5 stand for TopLeft and BottomRight. They differ from each other and from the
  // fixture's defaults, so a slot that ignored its setting or took the other's would be noticed.
  // startedManager also clears the call log, so the createBanner counts below leave out the
  // start-up banners.
  void SetUp() override { m = startedManager({.banner1 = 2, .banner2 = 5}); }
  M* m = nullptr;
};

TEST_F(AdsBanners, StartUpLoadsEachSmallSlotHiddenOnItsMediumTier) {
  for (const auto& slot : kSlots) {
    SCOPED_TRACE(slot.name);
    auto b = banner(slot.mediumUnit);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size(), AdSize::Banner);
    EXPECT_EQ(b->position(), slot.position);
    EXPECT_EQ(b->loadRequests(), 1);
    EXPECT_FALSE(b->visible());
    EXPECT_EQ(b->attachedHandlers(), (std::vector<std::string>{"loaded", "loadFailed"}));
  }
  // Each low-tier list holds one entry while the medium tier has not answered; the next test sees
  // it emptied once the slot has loaded.
  EXPECT_EQ(M::First_Small_Banner_Low_Ecpm.size(), 1u);
  EXPECT_EQ(M::Second_Small_banner_Low_Ecpm.size(), 1u);
}

TEST_F(AdsBanners, AMediumTierBannerThatLoadsMarksItsSlotLoaded) {
  for (const auto& slot : kSlots) {
    SCOPED_TRACE(slot.name);
    auto b = banner(slot.mediumUnit);
    b->setResponseInfo("net=Y");
    b->fireLoaded();
    EXPECT_TRUE(debugLine("Banner view loaded an ad with response : net=Y"));
    // The handler writes its log line at once, but the slot's state changes only when the next
    // frame runs the queued work. Hence the flag is still false here and true after frame().
    EXPECT_FALSE(*slot.loaded);
    frame();
    EXPECT_TRUE(*slot.loaded);
    EXPECT_EQ(*slot.status, AdsLoadingStatus::Loaded);
    EXPECT_TRUE(debugLine(slot.mediumLoadedLine));
  }
  m->Load_SmallBanner1();
  m->Load_SmallBanner2();
  EXPECT_EQ(M::First_Small_Banner_Low_Ecpm.size(), 0u);
  EXPECT_EQ(M::Second_Small_banner_Low_Ecpm.size(), 0u);
  EXPECT_TRUE(m->IsSmallFirstBannerReady() && m->IsSecondBannerReady());
  EXPECT_EQ(fake.log->count("primary.createBanner"), 0u) << "a loaded slot loads nothing more";
}

TEST_F(AdsBanners, AMediumTierFailureBeforeAnyLoadFallsToTheLowTierAtTheSamePlace) {
  for (const auto& slot : kSlots) {
    SCOPED_TRACE(slot.name);
    // The error text is checked before any frame, because it is logged inside the callback itself.
    banner(slot.mediumUnit)->fireLoadFailed(AdError{3, "No fill"});
    EXPECT_EQ(count(slot.mediumFailureChannel,
                    "Banner view failed to load an ad with error : code 3: No fill"),
              1u);
    logs.clear();
    // A single frame both records the failure and requests the low tier, so the low banner already
    // exists right after it.
    frame();
    EXPECT_EQ(*slot.status, AdsLoadingStatus::NoInventory);
    EXPECT_TRUE(debugLine(slot.mediumFailedLine));
    EXPECT_TRUE(debugLine(slot.lowRequestLine));
    auto low = banner(slot.lowUnit);
    ASSERT_TRUE(low);
    EXPECT_EQ(low->position(), slot.position);
    EXPECT_EQ(low->loadRequests(), 1);
    EXPECT_FALSE(low->visible());
    low->fireLoaded();
    frame();
    EXPECT_TRUE(*slot.loaded);
    (m->*slot.show)();
    EXPECT_TRUE(low->visible());
    // Showing acts on the current tier only; the failed medium banner still exists and must stay
    // hidden.
    EXPECT_FALSE(banner(slot.mediumUnit)->visible());
  }
  EXPECT_TRUE(M::FirstBanner_Low_Ecpm && M::SecondBanner_Low_Ecpm);
}

TEST_F(AdsBanners, ALowTierFailureLeavesTheSlotEmptyForTheRun) {
  for (const auto& slot : kSlots) {
    SCOPED_TRACE(slot.name);
    // A failure may come without an error object. The log line then ends right after "error : ",
    // which the last check of this test looks for.
    banner(slot.mediumUnit)->fireLoadFailed(std::nullopt);
    frame();
    banner(slot.lowUnit)->fireLoadFailed(AdError{3, "No fill"});
    frame();
    EXPECT_TRUE(debugLine(slot.lowFailedLine));
    EXPECT_FALSE(*slot.loaded);
    EXPECT_EQ(*slot.status, AdsLoadingStatus::NoInventory);
  }
  // Both counted banners are low-tier ones: each slot made one after its medium failure, and the
  // low failure made no third.
  EXPECT_EQ(fake.log->count("primary.createBanner"), 2u) << "one low-tier banner per slot";
  EXPECT_TRUE(debugLine("Banner view failed to load an ad with error : "));
}

TEST_F(AdsBanners, AFailedRefreshAfterASuccessOnlyMovesTheSlotToItsLowTier) {
  auto medium = banner("t-sb1-m");
  medium->fireLoaded();
  frame();
  // The same banner object fails after it has loaded, as an automatic refresh can. Unlike a first
  // failure, this switches the tier without creating a low banner, so the later show finds nothing
  // to act on.
  medium->fireLoadFailed(AdError{3, "No fill"});
  frame();
  EXPECT_TRUE(M::FirstBanner_Low_Ecpm);
  EXPECT_EQ(fake.log->count("primary.createBanner"), 0u);
  m->Show_SmallBanner1();
  EXPECT_FALSE(medium->visible()) << "the low tier has no banner to show";
}

TEST_F(AdsBanners, ShowingTwiceLeavesTheSlotVisibleOnceAtItsPosition) {
  auto b = banner("t-sb2-m");
  b->fireLoaded();
  frame();
  fake.log->clear();
  m->Show_SmallBanner2();
  m->Show_SmallBanner2();
  EXPECT_TRUE(b->visible());
  EXPECT_EQ(b->position(), AdPosition::BottomRight);
  // The second call is not skipped for a banner already on screen: it runs the whole show again,
  // giving two show calls and two log lines.
  EXPECT_EQ(fake.log->count("banner.show"), 2u);
  EXPECT_EQ(count(rt::LogLevel::Debug, "SecondBanner_Medium__Ecpm_Show"), 2u);
  m->Hide_SmallBanner2Event();
  EXPECT_FALSE(b->visible());
  EXPECT_TRUE(debugLine("Admob:smallBanner:Hide_M_Ecpm"));
}

TEST_F(AdsBanners, AShowDoesNotWaitForTheAd) {
  m->Show_SmallBanner1();
  // The load is still unanswered here, so visibility and the loaded flag are independent: the view
  // is shown while the flag stays false.
  EXPECT_TRUE(banner("t-sb1-m")->visible());
  EXPECT_FALSE(M::isSmallBannerLoadedFirst);
}

TEST_F(AdsBanners, WithTwoBannersOffOnlyTheSecondSlotShows) {
  m->TwoBanners = false;
  m->Show_SmallBanner1();
  m->ShowBanner();
  m->Show_SmallBanner2();
  EXPECT_FALSE(banner("t-sb1-m")->visible());
  EXPECT_TRUE(banner("t-sb2-m")->visible());
  // Show_SmallBanner1 and ShowBanner account for one hide each.
  EXPECT_EQ(fake.log->count("banner.hide t-sb1-m"), 2u) << "each show still hides the slot";
}

TEST_F(AdsBanners, BeforeInitialisationAShowOnlyHides) {
  M* fresh = makeManager();    // a second manager, not initialised
  fresh->Load_SmallBanner1();  // loads do not wait for the adapter check
  auto b = fake.primary.banners().back();
  fake.log->clear();
  fresh->Show_SmallBanner1();
  fresh->ShowMediumBanner(BannerPosition::Center);
  // The small slot's hide comes before the initialisation check, whereas the medium rectangle's
  // show makes no call and sends no event.
  EXPECT_EQ(calls(), std::vector<std::string>{"banner.hide t-sb1-m"});
  EXPECT_TRUE(analytics.events().empty());
}

// Where a show's line is written shows up when a banner operation fails: the line before the
// failing step is written, the later steps and the line after them are not.
TEST_F(AdsBanners, AFailingBannerOperationEndsTheShowWithItsDescription) {
  struct Case {
    void (M::*show)();
    bool lowTier;
    const char* unit;
    int failingStep;  // 0 hide, 1 show, 2 set position (the slot's own hide comes first)
    const char* line;
    // True when the manager writes the line before the failing step, false when the failure cuts
    // it off.
    bool lineWritten;
  };
  // Together the rows pin down where each line is written. The first slot's medium line precedes
  // the hide; its low line falls between hide and show, so it is missing at step 0 and present at
  // step 1; both lines of the second slot come after the position is set. A slot's medium row must
  // stay ahead of its low rows, since falling to the low tier cannot be undone here.
  const Case cases[] = {
      {&M::Show_SmallBanner1, false, "t-sb1-m", 0, "Vexa >> FirstBanner_Medium_Ecpm_Show", true},
      {&M::Show_SmallBanner1, true, "t-sb1-l", 0, "Vexa >> SmallBanner_First_ECPM_Show", false},
      {&M::Show_SmallBanner1, true, "t-sb1-l", 1, "Vexa >> SmallBanner_First_ECPM_Show", true},
      {&M::Show_SmallBanner2, false, "t-sb2-m", 2, "SecondBanner_Medium__Ecpm_Show", false},
      {&M::Show_SmallBanner2, true, "t-sb2-l", 2, "SecondBanner_Low_Ecpm_Show", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " step " + std::to_string(c.failingStep));
    // A low-tier banner exists only after the medium one has failed. The second low row of the
    // first slot finds it already made and skips this.
    if (c.lowTier && !banner(c.unit)) {
      banner(c.unit == std::string("t-sb1-l") ? "t-sb1-m" : "t-sb2-m")->fireLoadFailed({});
      frame();
    }
    auto b = banner(c.unit);
    ASSERT_TRUE(b);
    // The fake counts operations from 1, so step 0 (hide) passes 1 and step 2 (set position)
    // passes 3.
    b->failOperation("view is gone", 1 + c.failingStep);
    logs.clear();
    fake.log->clear();
    (m->*c.show)();
    EXPECT_TRUE(debugLine("Small Banner Error: view is gone"));
    // The fake records a call even when it fails, so a failure in set position itself still counts
    // one.
    EXPECT_EQ(fake.log->count(std::string("banner.setPosition ") + c.unit),
              c.failingStep == 2 ? 1u : 0u)
        << "no step after the failing one";
    EXPECT_EQ(debugLine(c.line), c.lineWritten);
    // A failure at step 2 comes after the show has taken effect, so visibility is only checked for
    // steps 0 and 1.
    EXPECT_FALSE(b->visible() && c.failingStep <= 1);
  }
}

TEST_F(AdsBanners, TheMediumRectangleLoadsHiddenAtBottomLeftAndReportsEachStep) {
  auto b = banner("t-mb-m");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->size(), AdSize::MediumRectangle);
  EXPECT_EQ(b->position(), AdPosition::BottomLeft);
  EXPECT_FALSE(b->visible());
  // The rectangle listens to seven callbacks, where a small slot attaches only the first two.
  EXPECT_EQ(b->attachedHandlers(),
            (std::vector<std::string>{"loaded", "loadFailed", "paid", "impression", "clicked",
                                      "opened", "closed"}));
  EXPECT_EQ(M::MediumbannerLowEcpm.size(), 1u);
  b->fireLoaded();
  b->firePaid({42, "EUR"});
  b->fireImpression();
  b->fireClicked();
  b->fireOpened();
  b->fireClosed();
  // These lines are checked before the frame because the handlers log directly; the flag, the
  // status and the analytics events follow on the main thread.
  EXPECT_TRUE(debugLine("Banner view paid 42 EUR."));
  EXPECT_TRUE(debugLine("Banner view recorded an impression."));
  EXPECT_TRUE(debugLine("Banner view was clicked."));
  EXPECT_TRUE(debugLine("Banner view full screen content opened."));
  EXPECT_TRUE(debugLine("Banner view full screen content closed."));
  frame();
  EXPECT_TRUE(m->IsMediumBannerReady());
  EXPECT_EQ(AdsHandler::mediumBannerStatus, AdsLoadingStatus::Loaded);
  EXPECT_EQ(events("Admob_MB_Loaded_M_Ecpm"), 1u);
  // The impression and the opening together yield one display event, not two.
  EXPECT_EQ(events("Admob_MB_Displayed_M_Ecpm"), 1u);
  EXPECT_EQ(M::MediumbannerLowEcpm.size(), 0u);
}

TEST_F(AdsBanners, TheMediumRectangleFallsToItsLowTierOnce) {
  banner("t-mb-m")->fireLoadFailed(AdError{3, "No fill"});
  frame();
  EXPECT_EQ(events("Admob_MB_NoInventory_M_Ecpm"), 1u);
  EXPECT_EQ(events("Admob_MB_LoadRequest_L_Ecpm"), 1u);
  // Falling to the low tier leaves this status at NotLoaded, whereas a small slot reads
  // NoInventory at the same point.
  EXPECT_EQ(AdsHandler::mediumBannerStatus, AdsLoadingStatus::NotLoaded);
  auto low = banner("t-mb-l");
  ASSERT_TRUE(low);
  EXPECT_EQ(low->position(), AdPosition::BottomLeft);
  // Opening and closing come before the failure to show that the low-tier banner has its own
  // handlers, with its own event name.
  low->fireOpened();
  low->fireClosed();
  low->fireLoadFailed(std::nullopt);
  frame();
  EXPECT_EQ(events("Admob_MB_Displayed_L_Ecpm"), 1u);
  EXPECT_TRUE(debugLine("Vexa >> Admob:mediumBanner:Closed"));
  EXPECT_EQ(events("Admob_MB_NoInventory_L_Ecpm"), 1u);
  EXPECT_FALSE(m->IsMediumBannerReady());
  EXPECT_EQ(fake.log->count("primary.createBanner"), 1u) << "nothing reloads after the low tier";
  clearRecords();
  // The tier stays low after both have failed: an explicit load asks for the low tier again and
  // does not go back to the medium one.
  m->LoadMediumBanner();
  EXPECT_EQ(analytics.events(), std::vector<std::string>{"Admob_MB_LoadRequest_L_Ecpm"});
}

TEST_F(AdsBanners, ShowingTheMediumRectangleMovesItAndTouchesNothingElse) {
  auto b = banner("t-mb-m");
  // Put on screen first so that the check below can tell whether the rectangle's show hides a
  // small slot.
  m->Show_SmallBanner1();
  m->ShowMediumBanner(BannerPosition::Center);
  EXPECT_TRUE(b->visible());
  EXPECT_EQ(b->position(), AdPosition::Center);
  m->ShowMediumBanner(BannerPosition::Top);
  EXPECT_EQ(b->position(), AdPosition::Top);
  EXPECT_TRUE(banner("t-sb1-m")->visible());
  EXPECT_EQ(events("Admob_MB_ShowCall_M_Ecpm"), 2u);
  // Makes the next operation on this banner fail. The move to Bottom therefore does not happen,
  // and the position remains Top from the show before.
  b->failOperation("detached", 1);
  logs.clear();
  m->ShowMediumBanner(BannerPosition::Bottom);
  EXPECT_TRUE(debugLine("Medium Banner Error: detached"));
  EXPECT_EQ(b->position(), AdPosition::Top);
}

TEST_F(AdsBanners, TheShowEventIsSentEvenWithoutABannerOfTheCurrentTier) {
  // A success followed by a failure selects the low tier without making its banner, which is the
  // state this test needs.
  banner("t-mb-m")->fireLoaded();
  frame();
  banner("t-mb-m")->fireLoadFailed({});  // a later refresh fails: low tier, no banner made
  frame();
  clearRecords();
  m->ShowMediumBanner(BannerPosition::Center);
  // The event carries the name of the current tier, L, although only the medium banner exists.
  EXPECT_EQ(analytics.events(), std::vector<std::string>{"Admob_MB_ShowCall_L_Ecpm"});
  EXPECT_TRUE(calls().empty()) << "the medium tier's banner is not touched";
}

TEST_F(AdsBanners, HidingTheMediumRectangleHidesBothTiersOrNothing) {
  M* fresh = makeManager();  // a second manager, without banner objects
  fake.log->clear();
  fresh->HideMediumBannerEvent();
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(logs.lines().empty());

  // The failure creates the low-tier banner, so both tiers now have one and a single hide must
  // reach each.
  banner("t-mb-m")->fireLoadFailed({});
  frame();
  m->ShowMediumBanner(BannerPosition::Center);
  logs.clear();
  m->HideMediumBannerEvent();
  EXPECT_TRUE(debugLine("Admob:mediumBanner:Hide_M_Ecpm"));
  EXPECT_TRUE(debugLine("Admob:mediumBanner:Hide_L_Ecpm"));
  EXPECT_FALSE(banner("t-mb-m")->visible());
  EXPECT_FALSE(banner("t-mb-l")->visible());
}

}  // namespace
}  // namespace adtest
