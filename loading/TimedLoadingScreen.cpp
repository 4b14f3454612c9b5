/*
 * Drives the shared bar from game time and fires two one-time events from it: the banner swap and
 * the subclass's end step. A subclass calls one of the two begin methods when shown, and update
 * does the rest.
 */
#include "loading/TimedLoadingScreen.h"

#include "ads/AdsHandler.h"
#include "platform/core/math.h"
#include "platform/core/time.h"

void TimedLoadingScreen::setFill(float amount) {
  fill_ = rt::clamp01(amount);
  if (rt::FillImage* bar = filBar.get()) bar->setFillAmount(fill_);
}

void TimedLoadingScreen::update() {
  if (fill_ < 1) setFill(fill_ + rt::Time::deltaTime() * kFillRate);
  // At 0.2 per second the swap comes after about 4.25 s. If one long frame passes both thresholds,
  // the swap still runs before the end step.
  if (fill_ >= kBannerSwapFill && !medium) {
    if (AdsHandler* ads = findAdsHandler()) ads->HideMediumBannerEvent();
    if (AdsHandler* ads = findAdsHandler()) ads->Show_SmallBanner1();
    medium = true;
  }
  if (fill_ >= 1 && !oneTime) {
    // Set before endStep, because FakeLoadingScreen hides itself there and its onDisable clears
    // the flag.
    oneTime = true;
    endStep();
  }
}

void TimedLoadingScreen::beginAtCurrentPace() {
  setFill(0);
  if (AdsHandler* ads = findAdsHandler()) ads->ShowMediumBanner(BannerPosition::BottomLeft);
  if (AdsHandler* ads = findAdsHandler()) ads->Hide_SmallBanner1Event();
}

void TimedLoadingScreen::beginRunning() {
  rt::Time::setTimeScale(1);
  setFill(0);
  if (AdsHandler* ads = findAdsHandler()) ads->Hide_SmallBanner1Event();
  if (AdsHandler* ads = findAdsHandler()) ads->ShowMediumBanner(BannerPosition::BottomLeft);
}

RT_REFLECT(TimedLoadingScreen, rt::Component) {
  t.field("filBar", &TimedLoadingScreen::filBar);
  t.field("oneTime", &TimedLoadingScreen::oneTime);
  t.field("medium", &TimedLoadingScreen::medium);
  t.property("fill", &TimedLoadingScreen::fill, &TimedLoadingScreen::setFill);
}
