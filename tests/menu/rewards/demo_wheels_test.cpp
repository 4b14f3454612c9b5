// The prize-wheel screen on its template: the free spin, spins paid by videos, the claim and the
// texts each step writes.
#include <gtest/gtest.h>

#include <climits>

#include "data/PrefKeys.h"
#include "menu/DemoWHEELS.h"
#include "platform/core/log.h"
#include "rewards_fixture.h"

namespace {

// Takes the prize-wheel screen through spin, prize and claim, pressing its buttons by path and
// letting engine time pass until the wheel stops. The first spin is free, later ones wait for a
// video's reward, and prizes add up until the claim moves the sum into the stored cash. A test
// calls open first, then sets the prize with nextPrize before the spin, and adds an ad handler
// where videos are needed.
const std::string kScreen = "Wheel";
const std::string kSpinner = kScreen + "/Spinner";
const std::string kSpin = kSpinner + "/SpinButton";
const std::string kClaim = kSpinner + "/ClaimButton";
constexpr double kSpinSeconds = 4.1;  // the template's spin, and a frame to spare

class WheelScreen : public RewardsTest {
 protected:
  void open() {
    ASSERT_TRUE(loadScene("WheelScreen.json"));
    screen = engine->findFirst<DemoWHEELS>();
    ASSERT_NE(screen, nullptr);
    // The frame runs the screen's start step, so its texts and buttons are ready before a test
    // presses anything.
    engine->runFrame(1.0 / 60);
  }
  // The next spin lands on a piece of this amount.
  void nextPrize(int amount) {
    // Replaces the whole list with one piece, so the draw has a single possible result. It has to
    // follow open, which finds the screen, and come before the spin it is meant for.
    rt::WheelPiece p;
    p.label = std::to_string(amount);
    p.amount = amount;
    p.chance = 100;
    screen->prizeWheel->pieces = {p};
  }
  int cash() { return rt::Prefs::getInt(PrefKeys::Cash); }

  DemoWHEELS* screen = nullptr;
};

TEST_F(WheelScreen, FreeSpinOfFiftyThenClaimPaysFiftyOnce) {
  rt::LogCapture log;
  rt::Prefs::setInt(PrefKeys::Cash, 20);
  open();
  // The screen's own coin counter, which starts at 0 here although 20 are stored as cash.
  EXPECT_TRUE(log.contains("Total Coin 0", rt::LogLevel::Debug));
  EXPECT_FALSE(shown(kClaim));
  nextPrize(50);

  ASSERT_TRUE(tap(kSpin));
  EXPECT_EQ(text(kSpin + "/Text"), "Spinning");
  EXPECT_FALSE(screen->uiSpinButton->interactable);
  EXPECT_FALSE(shown(kSpinner + "/NoThanksButton"));
  EXPECT_TRUE(screen->oneTime);
  EXPECT_FALSE(tap(kSpin)) << "locked while the free spin turns";

  engine->runFor(kSpinSeconds);
  EXPECT_EQ(text(kSpin + "/Text"), "Spin Again");
  EXPECT_TRUE(screen->uiSpinButton->interactable);
  EXPECT_TRUE(shown(kSpinner + "/RewardIcon"));
  EXPECT_TRUE(shown(kSpinner + "/CoinsParticles"));
  EXPECT_TRUE(shown(kClaim));
  EXPECT_EQ(text(kSpinner + "/RewardText"), "50") << "the win panel shows where the wheel stopped";
  EXPECT_EQ(text(kClaim + "/Won"), "50");
  EXPECT_TRUE(
      log.contains(" <b>Index:</b> 0           <b>Name:</b> 50\n <b>Amount:</b> 50      "
                   "<b>Chance:</b> 100%",
                   rt::LogLevel::Debug));

  ASSERT_TRUE(tap(kClaim));
  // The 20 in store plus the prize of 50.
  EXPECT_EQ(cash(), 70);
  EXPECT_EQ(text(kSpinner + "/CoinText"), "70");
  EXPECT_EQ(text(kClaim + "/Won"), "50");
  EXPECT_TRUE(log.contains("Coins", rt::LogLevel::Debug));
  ASSERT_TRUE(tap(kClaim)) << "the button is still there until the panel hides";
  EXPECT_EQ(cash(), 70) << "a claim pays once";

  // Checks either side of half a second after the claim: still shown at 0.45 s, gone at 0.55 s.
  engine->runFor(0.45);
  EXPECT_TRUE(shown(kSpinner));
  engine->runFor(0.1);
  EXPECT_FALSE(shown(kSpinner));
}

TEST_F(WheelScreen, VideoPaysAnotherSpinAndBothPrizesAreClaimedTogether) {
  open();
  VideoAds* ads = addAds();
  nextPrize(50);
  ASSERT_TRUE(tap(kSpin));
  engine->runFor(kSpinSeconds);

  // Set between the spins, so the two prizes differ and the sum of 150 shows that both were
  // counted.
  nextPrize(100);
  ASSERT_TRUE(tap(kSpin));
  EXPECT_EQ(ads->shown, std::vector<std::string>{"video"});
  EXPECT_FALSE(screen->prizeWheel->isSpinning()) << "no spin before the video pays";
  ads->payReward();
  EXPECT_TRUE(screen->prizeWheel->isSpinning());
  EXPECT_EQ(text(kSpin + "/Text"), "Spin Again") << "a paid spin leaves the button as it was";
  engine->runFor(kSpinSeconds);
  EXPECT_EQ(text(kSpinner + "/RewardText"), "150");
  EXPECT_EQ(text(kClaim + "/Won"), "150") << "what the claim pays";

  ASSERT_TRUE(tap(kClaim));
  EXPECT_EQ(cash(), 150);
  EXPECT_EQ(text(kSpinner + "/CoinText"), "150");
}

TEST_F(WheelScreen, SpinButtonDuringAPaidSpinAsksForAnotherVideoAndEveryPaidSpinHappens) {
  open();
  VideoAds* ads = addAds();
  nextPrize(100);
  ASSERT_TRUE(tap(kSpin));
  engine->runFor(kSpinSeconds);
  ASSERT_TRUE(tap(kSpin));
  ads->payReward();
  engine->runFor(1.0);
  ASSERT_TRUE(screen->prizeWheel->isSpinning());
  ASSERT_TRUE(tap(kSpin)) << "not locked during a paid spin";
  EXPECT_EQ(ads->shown, (std::vector<std::string>{"video", "interstitial"}));
  // The wheel is one second into a spin, so this reward has to be kept until it stops.
  ads->payReward();  // while the wheel still turns
  // Time for the rest of the running spin and the whole one that follows: with the free spin that
  // makes three prizes of 100.
  engine->runFor(2 * kSpinSeconds);
  EXPECT_EQ(screen->ammount(), 300);
  EXPECT_EQ(text(kSpinner + "/RewardText"), "300");

  // An unpaid video spins nothing.
  ASSERT_TRUE(tap(kSpin));
  engine->runFor(kSpinSeconds);
  EXPECT_EQ(screen->ammount(), 300);
}

TEST_F(WheelScreen, RewardDoneSpinsForFreeAndShowsTheSum) {
  open();
  nextPrize(250);
  // Called directly, without a press or an ad handler; on a fresh screen it starts a spin and
  // locks the text like the free one.
  screen->rewardDone();
  EXPECT_EQ(text(kSpin + "/Text"), "Spinning");
  engine->runFor(kSpinSeconds);
  EXPECT_EQ(text(kSpinner + "/RewardText"), "250");
  EXPECT_EQ(text(kClaim + "/Won"), "250");
}

TEST_F(WheelScreen, ClaimStopsAtTheLargestBalance) {
  // Room for 10 of the 50: the claim has to stop at INT_MAX instead of overflowing.
  rt::Prefs::setInt(PrefKeys::Cash, INT_MAX - 10);
  open();
  nextPrize(50);
  ASSERT_TRUE(tap(kSpin));
  engine->runFor(kSpinSeconds);
  ASSERT_TRUE(tap(kClaim));
  EXPECT_EQ(cash(), INT_MAX);
}

TEST_F(WheelScreen, FreeSpinAlreadyUsedInTheSceneMakesTheFirstPressAskForAVideo) {
  // A different scene with its own paths and a shorter spin, so neither open nor kSpinSeconds is
  // used.
  ASSERT_TRUE(loadScene("WheelOneTime.json"));
  engine->runFrame(1.0 / 60);
  EXPECT_EQ(text("Canvas/Screen/CoinText"), "75") << "the coin counter setting";
  // Without an ad handler nothing happens.
  ASSERT_TRUE(tap("Canvas/Screen/SpinButton"));
  // Longer than this scene's spin, so a spin that had started would have finished and changed the
  // button's text.
  engine->runFor(1.5);
  EXPECT_EQ(text("Canvas/Screen/SpinButton/Text"), "Spin");

  VideoAds* ads = addAds();
  ASSERT_TRUE(tap("Canvas/Screen/SpinButton"));
  EXPECT_EQ(ads->shown, std::vector<std::string>{"video"});
  EXPECT_TRUE(shown("Canvas/Screen/NoThanksButton"));
  ads->payReward();
  engine->runFor(1.1);
  EXPECT_EQ(text("Canvas/Screen/RewardText"), "100");
  ASSERT_TRUE(tap("Canvas/Screen/ClaimButton"));
  // The prize alone; the 75 of the coin counter is not paid out as cash.
  EXPECT_EQ(cash(), 100);
}

}  // namespace
