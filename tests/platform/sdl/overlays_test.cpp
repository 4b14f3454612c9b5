// What the ad networks and the consent service show over the game: where banners sit, what a
// full-screen ad says as it counts down, and how the player closes ads and answers the form.
#include <gtest/gtest.h>

#include "ad_stage.h"
#include "platform/sdl/overlays.h"

namespace rt::desktop {
namespace {

using ads::AdPosition;
using ads::AdSize;
using ads::PlaceholderKind;
using consent::ConsentChoice;

// The expected numbers follow from the scale. A 480-wide banner centred in 1280 starts at (1280 -
// 480) / 2 = 400, and at the bottom its top edge is 720 - 75 = 645. The 2560 x 1440 window doubles
// the scale to 3, so the medium rectangle is 900 x 750 and starts at 2560 - 900 = 1660.
TEST(BannerRect, BannersSitAtTheirAnchorsAndGrowWithTheWindow) {
  // 1280 x 720 is 1.5 points per banner point: a banner is 480 x 75, a medium rectangle 450 x 375.
  struct Case {
    AdSize size;
    AdPosition position;
    Vec2 window;
    ScreenRect want;
  } cases[] = {
      {AdSize::Banner, AdPosition::Top, {1280, 720}, {400, 0, 480, 75}},
      {AdSize::Banner, AdPosition::Bottom, {1280, 720}, {400, 645, 480, 75}},
      {AdSize::Banner, AdPosition::TopLeft, {1280, 720}, {0, 0, 480, 75}},
      {AdSize::Banner, AdPosition::TopRight, {1280, 720}, {800, 0, 480, 75}},
      {AdSize::Banner, AdPosition::BottomLeft, {1280, 720}, {0, 645, 480, 75}},
      {AdSize::Banner, AdPosition::BottomRight, {1280, 720}, {800, 645, 480, 75}},
      {AdSize::Banner, AdPosition::Center, {1280, 720}, {400, 322.5f, 480, 75}},
      {AdSize::MediumRectangle, AdPosition::Center, {1280, 720}, {415, 172.5f, 450, 375}},
      {AdSize::MediumRectangle, AdPosition::BottomRight, {2560, 1440}, {1660, 690, 900, 750}},
  };
  for (const Case& c : cases) {
    ScreenRect r = bannerRect(c.size, c.position, c.window);
    SCOPED_TRACE(static_cast<int>(c.position));
    EXPECT_FLOAT_EQ(r.x, c.want.x);
    EXPECT_FLOAT_EQ(r.y, c.want.y);
    EXPECT_FLOAT_EQ(r.w, c.want.w);
    EXPECT_FLOAT_EQ(r.h, c.want.h);
  }
}

TEST(FullScreenView, TheAdSaysWhenItCanBeClosedAndWhenItPays) {
  const AdTiming timing{2, 4};  // a reward after 2 s, closed by itself after 4 s
  struct Case {
    PlaceholderKind kind;
    double shownFor;
    // Closing is allowed from 1 s on, that moment included. Before the reward is earned the button
    // of a rewarded ad reads "Skip", afterwards "Close".
    bool closable;
    const char* close;
    // Seconds left are rounded up: after 1.2 s the reward is 0.8 s away and reads "1 s", and the
    // 2.8 s to the end read "3 s".
    const char* status;
  } cases[] = {
      {PlaceholderKind::Interstitial, 0.2, false, "Close in 1", "Closes by itself in 4 s"},
      {PlaceholderKind::Interstitial, 1.0, true, "Close", "Closes by itself in 3 s"},
      {PlaceholderKind::AppOpen, 3.5, true, "Close", "Closes by itself in 1 s"},
      {PlaceholderKind::Rewarded, 0.5, false, "Close in 1",
       "Reward in 2 s, closes by itself in 4 s"},
      {PlaceholderKind::Rewarded, 1.2, true, "Skip", "Reward in 1 s, closes by itself in 3 s"},
      {PlaceholderKind::RewardedInterstitial, 2.0, true, "Close",
       "Reward earned, closes by itself in 2 s"},
      {PlaceholderKind::FallbackPlacement, 1.5, true, "Skip",
       "Complete in 1 s, closes by itself in 3 s"},
      {PlaceholderKind::FallbackPlacement, 5, true, "Close", "Watched"},
  };
  for (const Case& c : cases) {
    // The ad went up at 10.0, not 0, so the view has to work from the time since then and not from
    // the clock itself.
    ads::FullScreenPlaceholder ad{c.kind, "unit/x", false, 10.0};
    FullScreenView v = fullScreenView(ad, 10.0 + c.shownFor, timing);
    SCOPED_TRACE(std::string(placeholderName(c.kind)) + " after " + std::to_string(c.shownFor));
    EXPECT_EQ(v.closable, c.closable);
    EXPECT_EQ(v.closeLabel, c.close);
    EXPECT_EQ(v.status, c.status);
    EXPECT_EQ(v.unit, "unit/x");
  }
  ads::FullScreenPlaceholder test{PlaceholderKind::Rewarded, "t", true, 0};
  EXPECT_EQ(fullScreenView(test, 0, timing).heading, "Rewarded ad (test)");
  // Without a time limit nothing is said about closing by itself.
  EXPECT_EQ(fullScreenView(test, 2.5, {2, 0}).status, "Reward earned");
}

TEST(ConsentLayout, OneButtonPerChoiceSideBySideInsideThePanel) {
  // Two wide windows and a tall one, so the panel is also tried where width is short.
  for (Vec2 window : {Vec2{1280, 720}, Vec2{800, 450}, Vec2{640, 900}}) {
    ConsentLayout l = consentLayout(3, window);
    ASSERT_EQ(l.buttons.size(), 3u);
    EXPECT_GE(l.panel.x, 0);
    EXPECT_LE(l.panel.x + l.panel.w, window.x);
    for (size_t i = 0; i < 3; ++i) {
      const ScreenRect& b = l.buttons[i];
      EXPECT_GE(b.x, l.panel.x);
      // The small margin absorbs float rounding when the button widths and gaps are added up.
      EXPECT_LE(b.x + b.w, l.panel.x + l.panel.w + 0.01f);
      EXPECT_LE(b.y + b.h, l.panel.y + l.panel.h);
      EXPECT_GE(b.y, l.message.y + l.message.h);
      if (i) {
        EXPECT_GT(b.x, l.buttons[i - 1].x + l.buttons[i - 1].w);
      }
    }
  }
}

class OverlayInput : public ::testing::Test {
 protected:
  test::AdStage stage;
  Overlays overlays;
  const Vec2 window{1280, 720};

  // A reward after 3 s and no time limit, so an ad stays up until the test closes it.
  void SetUp() override { overlays.setTiming({3, 0}); }
  // The overlays see the stage through this call, so each change or advance of the clock needs a
  // refresh before the overlays are checked.
  void refresh() { overlays.refresh(&stage.network, &stage.consent, stage.now); }
  Vec2 middle(const ScreenRect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
};

TEST_F(OverlayInput, AFullScreenAdClosesOnlyOnceClosingIsAllowed) {
  stage.showInterstitial();
  refresh();
  ASSERT_TRUE(overlays.modal());
  // The return value says whether the overlay took the input, not whether it closed anything; true
  // keeps the key from the game.
  EXPECT_TRUE(overlays.key(SDLK_ESCAPE, 0));  // taken, but too early
  EXPECT_TRUE(overlays.pad(SDL_CONTROLLER_BUTTON_B));
  EXPECT_TRUE(overlays.click(middle(fullScreenLayout(window).close), window));
  // A moment passes before looking again, so a close that had wrongly been accepted would have
  // time to show.
  stage.advance(0.1);
  refresh();
  ASSERT_TRUE(overlays.adShown());

  stage.advance(kAdCloseDelay);
  refresh();
  // A click on the ad itself is the ad's, not the game's, and does not close it.
  EXPECT_TRUE(overlays.click(middle(fullScreenLayout(window).card), window));
  EXPECT_TRUE(overlays.key(SDLK_w, 0));
  stage.advance(0.1);
  refresh();
  ASSERT_TRUE(overlays.adShown());

  struct Way {
    const char* what;
    std::function<void()> close;
  } ways[] = {
      {"Esc", [&] { overlays.key(SDLK_ESCAPE, 0); }},
      {"pad B", [&] { overlays.pad(SDL_CONTROLLER_BUTTON_B); }},
      {"click", [&] { overlays.click(middle(fullScreenLayout(window).close), window); }},
  };
  for (const Way& w : ways) {
    // On the first pass the ad from above is still up and old enough to close; the later passes
    // need a new one.
    if (!overlays.adShown()) {
      stage.showInterstitial();
      stage.advance(kAdCloseDelay);
      refresh();
    }
    w.close();
    stage.advance(0.1);
    refresh();
    EXPECT_FALSE(overlays.adShown()) << w.what;
    EXPECT_FALSE(overlays.modal()) << w.what;
    // The same key that was taken while an ad was up must now be let through.
    EXPECT_FALSE(overlays.key(SDLK_ESCAPE, 0)) << "nothing up: the game's Esc";
  }
}

TEST_F(OverlayInput, ARewardedAdSkippedEarlyPaysNothingAndOneWatchedPays) {
  stage.showRewarded();
  // 1.5 s is late enough to close but before the reward at 3 s, so leaving now is a skip.
  stage.advance(1.5);
  refresh();
  EXPECT_EQ(overlays.adView().closeLabel, "Skip");
  overlays.key(SDLK_ESCAPE, 0);
  // The clock goes on to 4 s, past the moment of the reward, to show that a skipped ad doesn't pay
  // afterwards.
  stage.advance(2.5);
  refresh();
  EXPECT_FALSE(overlays.adShown());
  EXPECT_EQ(stage.rewards, 0);

  stage.showRewarded();
  stage.advance(3.2);
  refresh();
  EXPECT_EQ(overlays.adView().closeLabel, "Close");
  overlays.pad(SDL_CONTROLLER_BUTTON_B);
  stage.advance(0.1);
  refresh();
  EXPECT_FALSE(overlays.adShown());
  // The count isn't reset between the two ads, so 1 means that the second paid once and the first
  // not at all.
  EXPECT_EQ(stage.rewards, 1);
}

TEST_F(OverlayInput, TheConsentFormIsAnsweredByKeysPadOrClick) {
  struct Case {
    const char* what;
    // Stored as a function because it can run only once the form is up; the click case also reads
    // the number of choices at that time to find its button.
    std::function<void()> answer;
    ConsentChoice want;
  } cases[] = {
      {"Enter on the first", [&] { overlays.key(SDLK_RETURN, 0); }, ConsentChoice::Consent},
      {"Right, Enter",
       [&] {
         overlays.key(SDLK_RIGHT, 0);
         overlays.key(SDLK_RETURN, 0);
       },
       ConsentChoice::DoNotConsent},
      {"Shift+Tab wraps to the last, pad A",
       [&] {
         // The focus starts at 0, so one step back wraps round to 2, the Close button.
         overlays.key(SDLK_TAB, KMOD_LSHIFT);
         overlays.pad(SDL_CONTROLLER_BUTTON_A);
       },
       ConsentChoice::Close},
      {"pad B closes", [&] { overlays.pad(SDL_CONTROLLER_BUTTON_B); }, ConsentChoice::Close},
      {"click on the second",
       [&] {
         overlays.click(middle(consentLayout(overlays.form().choices.size(), window).buttons[1]),
                        window);
       },
       ConsentChoice::DoNotConsent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, or the dismissal of the case before would satisfy the check below.
    stage.dismissed = false;
    stage.showConsentForm();
    refresh();
    ASSERT_TRUE(overlays.consentShown());
    ASSERT_EQ(overlays.form().choices,
              (std::vector<ConsentChoice>{ConsentChoice::Consent, ConsentChoice::DoNotConsent,
                                          ConsentChoice::Close}));
    // Each new form starts at the first button, even though earlier cases moved the focus.
    EXPECT_EQ(overlays.consentFocus(), 0);
    // Keys that mean nothing to the form are still kept from the game.
    EXPECT_TRUE(overlays.key(SDLK_w, 0));
    c.answer();
    stage.advance(0.5);
    refresh();
    EXPECT_FALSE(overlays.consentShown());
    EXPECT_TRUE(stage.dismissed);
    // Closing records no decision; the earlier cases' decision stays.
    if (c.want != ConsentChoice::Close) {
      EXPECT_EQ(stage.consent.decision(), c.want);
    }
  }
}

}  // namespace
}  // namespace rt::desktop
