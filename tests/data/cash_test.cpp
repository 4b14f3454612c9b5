// The cash holder, notices that hide themselves, the cash arithmetic and the decal start step.
#include <gtest/gtest.h>

#include <limits>

#include "data/DecalManager.h"
#include "data/GamePlayDataManager.h"
#include "data/PrefKeys.h"
#include "data/autoDisable.h"
#include "data/cashUpdate.h"
#include "data/cashcheck.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

namespace {

// Balance, decal choice and first-start mark are kept in the preferences, which are reached
// through static calls, so each test starts by emptying them.
class CashTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::Prefs::deleteAll(); }
  rt::Engine engine;
};

TEST_F(CashTest, LabelsLeaveTheNotificationWhenDisabledOrDestroyed) {
  rt::GameObject* a = engine.createObject("A");
  a->addComponent<rt::Label>();
  a->addComponent<cashUpdate>()->CashText = a->getComponent<rt::Label>();
  rt::GameObject* b = engine.createObject("B");
  b->addComponent<cashUpdate>();
  // Taken once both components are subscribed and compared by difference, so subscribers from
  // elsewhere do not matter.
  const size_t before = GamePlayDataManager::onPurchaseCar.size();
  b->setActive(false);
  EXPECT_EQ(GamePlayDataManager::onPurchaseCar.size(), before - 1);
  engine.destroy(a);
  // Disabling B had to unsubscribe it at once, but the destroyed object is given a frame before
  // the list is counted again.
  engine.runFrame(0.02);
  EXPECT_EQ(GamePlayDataManager::onPurchaseCar.size(), before - 2);
}

TEST_F(CashTest, RefreshWithoutAHolderIsLoggedAndChangesNothing) {
  rt::GameObject* o = engine.createObject("Notice");
  auto* check = o->addComponent<cashcheck>();
  // Capturing starts after the component was added, so the message can come only from the refresh.
  rt::LogCapture log;
  GamePlayDataManager::refreshFound(*check);
  EXPECT_TRUE(log.contains("cashcheck on \"Notice\"", rt::LogLevel::Error));
}

// The amount is 64 bits wide while the balance is an int. From 2147483637, adding 100 would pass
// the largest int, 2147483647, so the result stops there, and the lower end works the same way.
// Zero is no floor: 5 - 300 gives -295.
TEST_F(CashTest, AddToCashStopsAtTheEndsOfTheRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int balance;
    int64_t amount;
    int expected;
  } cases[] = {{0, 100, 100},
               {kMax - 10, 100, kMax},
               {kMax, kMax, kMax},
               {5, -300, -295},
               {kMin + 1, -5, kMin}};
  for (const auto& c : cases) {
    rt::Prefs::setInt(PrefKeys::Cash, c.balance);
    EXPECT_EQ(GamePlayDataManager::addToCash(c.amount), c.expected)
        << c.balance << " + " << c.amount;
    // The stored balance has to match the returned one, including when it was cut off at an end.
    EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Cash), c.expected);
  }
}

// Claims, doublings, purchases and wheel prizes all change the balance through addToCash; a label
// shows the stored balance after each, whether or not the screen that paid announced it.
TEST_F(CashTest, EveryChangeOfTheBalanceReachesTheLabels) {
  rt::GameObject* o = engine.createObject("CashLabel");
  auto* label = o->addComponent<rt::Label>();
  o->addComponent<cashUpdate>()->CashText = label;
  // The balance goes 50, 100, 20, 170. No frame runs in between, so the label must already be
  // right when addToCash returns.
  for (int64_t change : {50, 50, -80, 150}) {
    GamePlayDataManager::addToCash(change);
    EXPECT_EQ(label->text, std::to_string(rt::Prefs::getInt(PrefKeys::Cash))) << change;
  }
  EXPECT_EQ(label->text, "170");
}

TEST_F(CashTest, AutoDisableWaitsTwoAndAHalfGameSecondsFromEachShowing) {
  rt::GameObject* notice = engine.createObject("Notice");
  notice->addComponent<autoDisable>();
  // 2.4 s and then 0.12 s more make 2.52 s, which brackets the 2.5 s limit within a few steps of
  // 0.02 s.
  engine.runFor(2.4, 0.02);
  EXPECT_TRUE(notice->activeSelf());
  engine.runFor(0.12, 0.02);
  EXPECT_FALSE(notice->activeSelf());

  // Hidden by something else after 1 s and shown again: the full wait starts over.
  notice->setActive(true);
  engine.runFor(1.0, 0.02);
  notice->setActive(false);
  notice->setActive(true);
  // Had the first second still counted, the notice would vanish 1.5 s after being shown again,
  // well inside these 2.4 s.
  engine.runFor(2.4, 0.02);
  EXPECT_TRUE(notice->activeSelf());
  engine.runFor(0.12, 0.02);
  EXPECT_FALSE(notice->activeSelf());

  // Paused, the wait stands still.
  rt::Time::setTimeScale(0);
  notice->setActive(true);
  // Twice the normal wait passes here, so a timer that ran on real time would have hidden the
  // notice.
  engine.runFor(5.0, 0.02);
  EXPECT_TRUE(notice->activeSelf());
  rt::Time::setTimeScale(1);
}

// With an empty store the first start writes 10, sets the first-time mark and publishes the value
// in selectedDecal.
TEST_F(CashTest, DecalGetsItsFirstValueOnceAndIsPublished) {
  rt::LogCapture log;
  engine.createObject("Decals")->addComponent<DecalManager>();
  engine.runFrame(0.02);
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Decal), 10);
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::FirstTime), 1);
  EXPECT_EQ(DecalManager::selectedDecal, 10);
  EXPECT_TRUE(log.contains("Value Of Decal : 10", rt::LogLevel::Debug));

  // Later starts publish the stored choice and leave it alone.
  rt::Prefs::setInt(PrefKeys::Decal, 4);
  engine.createObject("Decals2")->addComponent<DecalManager>();
  engine.runFrame(0.02);
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Decal), 4);
  EXPECT_EQ(DecalManager::selectedDecal, 4);
  EXPECT_TRUE(log.contains("Value Of Decal : 4", rt::LogLevel::Debug));
}

}  // namespace
