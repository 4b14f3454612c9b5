// The main menu's settings, profile, video, cash and store-page operations on the real scene.
#include <gtest/gtest.h>

#include <vector>

#include "data/PrefKeys.h"
#include "menu/MainMenu.h"
#include "menu/recording_ads.h"
#include "menu_fixture.h"
#include "platform/core/log.h"
#include "platform/vehicle/vehicle.h"

namespace {

using MainMenuTest = MenuScene;

// Indexed by the stored quality choice less one: a stored 1 marks LowSelect at index 0, and a
// stored 3 marks HighSelect at index 2.
const char* const kLooks[] = {"Canvas/SettingPanel/LowButton/LowSelect",
                              "Canvas/SettingPanel/MediumButton/MediumSelect",
                              "Canvas/SettingPanel/HighButton/HighSelect"};

TEST_F(MainMenuTest, StoredQualityChoiceIsAppliedAtStart) {
  // The stored choices 1, 2 and 3 map to the quality levels 1, 3 and 5. An absent key counts as 3
  // and is written back. Values outside that range, here 0 and 7, apply nothing, stay stored as
  // they are and leave all three marks hidden.
  struct Case {
    int stored;  // -1: absent
    std::vector<int> applied;
    int graphicsAfter;
    int selectedLook;  // index in kLooks, -1: none shown
  } cases[] = {{-1, {5}, 3, 2}, {1, {1}, 1, 0}, {2, {3}, 2, 1},
               {3, {5}, 3, 2},  {0, {}, 0, -1}, {7, {}, 7, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Called again by hand because the cases share one test, and each needs a fresh start before
    // its preference is set.
    SetUp();
    if (c.stored >= 0) rt::Prefs::setInt(PrefKeys::Graphics, c.stored);
    ASSERT_TRUE(openMenu());
    // Compares the whole list of changes, so a level applied twice would fail as well.
    EXPECT_EQ(rt::App::headless().qualityChanges, c.applied);
    EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Graphics), c.graphicsAfter);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(kLooks[i]), i == c.selectedLook) << kLooks[i];
  }
}

TEST_F(MainMenuTest, QualityButtonsApplyTheirLevelWithExpensiveChanges) {
  // Choice 2 is applied when the menu opens and accounts for the 3 that heads the list below; the
  // click then adds the 1.
  rt::Prefs::setInt(PrefKeys::Graphics, 2);
  ASSERT_TRUE(openMenu());
  find("Canvas/SettingPanel")->setActive(true);
  find("Canvas/SettingPanel/LowButton")->getComponent<rt::Button>()->click();
  EXPECT_EQ(rt::App::headless().qualityChanges, (std::vector<int>{3, 1}));
  EXPECT_TRUE(rt::App::headless().qualityExpensive);
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Graphics), 1);
  // Each button carries a selected and an unselected look. Both are checked on the old and the new
  // choice, since a switch has to flip all four.
  EXPECT_TRUE(shown("Canvas/SettingPanel/LowButton/LowSelect"));
  EXPECT_FALSE(shown("Canvas/SettingPanel/LowButton/LowUnselect"));
  EXPECT_FALSE(shown("Canvas/SettingPanel/MediumButton/MediumSelect"));
  EXPECT_TRUE(shown("Canvas/SettingPanel/MediumButton/MediumUnselect"));
}

TEST_F(MainMenuTest, ControlChoiceFromStoredStearing) {
  // An absent key counts as 1 and gives mode 2. Everything else ends in mode 0, and a stray 7 is
  // rewritten as 0, unlike the quality choice, which keeps a stray value.
  struct Case {
    int stored;  // -1: absent
    int mode;
    int stearingAfter;
  } cases[] = {{-1, 2, 1}, {1, 2, 1}, {0, 0, 0}, {7, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    SetUp();
    if (c.stored >= 0) rt::Prefs::setInt(PrefKeys::Stearing, c.stored);
    ASSERT_TRUE(openMenu());
    EXPECT_EQ(rt::MobileControls::mode(), c.mode);
    EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Stearing), c.stearingAfter);
    // Set to 1 in every case, whichever mode was chosen.
    EXPECT_EQ(rt::Prefs::getInt(PrefKeys::BtnControll), 1);
    EXPECT_EQ(shown("Canvas/SettingPanel/SteeringButton/SteeringSelect"), c.mode == 2);
    EXPECT_EQ(shown("Canvas/SettingPanel/ButtonsButton/ButtonsSelect"), c.mode == 0);
  }
}

TEST_F(MainMenuTest, GetcashCreditsLogsAndReloadsTheMenu) {
  rt::Prefs::setInt(PrefKeys::Cash, 250);
  ASSERT_TRUE(openMenu());
  // Kept as a handle so that it turns false when the reload destroys this menu; the instance then
  // has to refer to a new one.
  rt::Handle<MainMenu> first = MainMenu::instance;
  rt::LogCapture log;
  first->getcash(100);
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Cash), 350);
  // The new balance, 250 + 100, is logged at error level, and the test holds the menu to that
  // level.
  EXPECT_TRUE(log.contains("350", rt::LogLevel::Error));
  engine.runFrame(1.0 / 60);
  engine.runFrame(1.0 / 60);
  EXPECT_FALSE(first) << "the scene was loaded again";
  ASSERT_TRUE(MainMenu::instance);
  // Looked up after the reload, so the text was written by the new menu from the stored balance.
  EXPECT_EQ(find("Canvas/MainPanel/CashLabel")->getComponent<rt::Label>()->text, "350");
}

TEST_F(MainMenuTest, StartHidesTheCursorRestoresTimeAndAddCashSetsTheBalance) {
  rt::Prefs::setInt(PrefKeys::Cash, 12);
  // The showroom sets this scale when it wakes, so the menu can find it still in force.
  rt::Time::setTimeScale(1.5f);
  // Loads the scene directly so that addCash can be set before the first frame runs.
  ASSERT_TRUE(engine.loadSceneNow("MainMenuScene"));
  MainMenu::instance->addCash = true;
  engine.runFrame(1.0 / 60);
  EXPECT_TRUE(rt::App::headless().cursorLocked);
  EXPECT_FALSE(rt::App::headless().cursorVisible);
  EXPECT_FLOAT_EQ(rt::Time::timeScale(), 1.0f);
  // The flag replaces the balance: adding to the stored 12 would give 5012.
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Cash), 5000);
  EXPECT_EQ(find("Canvas/MainPanel/CashLabel")->getComponent<rt::Label>()->text, "5000");
}

TEST_F(MainMenuTest, StorePagesOpenThroughTheAppServiceOnly) {
  ASSERT_TRUE(openMenu());
  MainMenu& menu = *MainMenu::instance;
  menu.rateUs();
  menu.moreGames();
  // A reference to the live list, so the size check after the refused address sees any later entry
  // too.
  auto& opened = rt::App::headless().openedUrls;
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], menu.storeAppDetailsAddress + rt::App::headless().appIdentifier);
  EXPECT_EQ(opened[1], menu.developerPageAddress);

  // An address setting that is not http(s) is refused, not run.
  rt::LogCapture log;
  // The scheme decides: this address must add nothing to the list and must leave an error in the
  // log.
  menu.developerPageAddress = "file:///etc/passwd";
  menu.moreGames();
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_TRUE(log.contains("refused to open", rt::LogLevel::Error));
}

TEST_F(MainMenuTest, PlayerIconOutsideThePicturesFallsBackToTheFirst) {
  ASSERT_TRUE(openMenu());
  MainMenu& menu = *MainMenu::instance;
  auto* picture = find("Canvas/ProfilePanel/ProfileIcon")->getComponent<rt::Image>();
  menu.getPlayerIcon(2);
  EXPECT_EQ(picture->sprite, menu.playerIcons[2]);
  for (int bad : {4, -1, 99}) {
    // A new capture on each pass, so that the message has to come from this value and not from an
    // earlier one.
    rt::LogCapture log;
    menu.getPlayerIcon(bad);
    // Only the picture falls back; the preference keeps the number it was given.
    EXPECT_EQ(rt::Prefs::getInt(PrefKeys::PlayerIcon), bad);
    EXPECT_EQ(picture->sprite, menu.playerIcons[0]);
    EXPECT_TRUE(log.contains("\"PlayerIcon\" " + std::to_string(bad), rt::LogLevel::Error));
  }
}

TEST_F(MainMenuTest, CoinsVideoPaysOnlyThroughItsReward) {
  ASSERT_TRUE(openMenu());
  auto* ads = engine.createObject("Ads")->addComponent<RecordingAds>();
  MainMenu::instance->WatchRewardedVideo();
  ASSERT_EQ(ads->count("ShowRewardedVideo"), 1u);
  // Asking for the video pays nothing. The coins and the panel have to wait for the reward
  // callback.
  EXPECT_FALSE(rt::Prefs::hasKey(PrefKeys::Coins));
  EXPECT_FALSE(shown("Canvas/RewardedPanel"));

  ads->payReward();
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::Coins), 100);
  // Coins and cash are separate balances, so the reward must not even create the cash key.
  EXPECT_FALSE(rt::Prefs::hasKey(PrefKeys::Cash));
  EXPECT_TRUE(shown("Canvas/RewardedPanel"));
  // The second request goes to the rewarded interstitial.
  MainMenu::instance->WatchRewardedVideo();
  EXPECT_EQ(ads->count("ShowRewardedInterstitialAd"), 1u);
}

TEST_F(MainMenuTest, PanelsAndDialogs) {
  ASSERT_TRUE(openMenu());
  MainMenu& menu = *MainMenu::instance;
  // Panel names are matched by case: "exit" opens nothing, while "Exit" does.
  menu.panelOpen("exit");
  EXPECT_FALSE(shown("Canvas/ExitPanel"));
  menu.panelOpen("Exit");
  // Opening a second panel leaves the first one open.
  menu.panelOpen("Setting");
  EXPECT_TRUE(shown("Canvas/ExitPanel"));
  EXPECT_TRUE(shown("Canvas/SettingPanel"));
  // The argument picks the action: 1 quits, 2 closes the dialog and 3 does nothing. Quitting is
  // left to the end so that the flag can first be shown to be unset.
  menu.exit(3);
  EXPECT_TRUE(shown("Canvas/ExitPanel"));
  menu.exit(2);
  EXPECT_FALSE(shown("Canvas/ExitPanel"));
  EXPECT_FALSE(rt::App::headless().quitRequested);

  menu.goToNextBackScreen(3);
  EXPECT_TRUE(shown("Canvas/LevelSelection"));
  EXPECT_FALSE(shown("Canvas/MainPanel"));
  // 4 and -1 name no screen, and the one on show has to stay as it is.
  menu.goToNextBackScreen(4);
  menu.goToNextBackScreen(-1);
  EXPECT_TRUE(shown("Canvas/LevelSelection"));
  menu.selectVehicel();
  EXPECT_TRUE(shown("Canvas/CarSelection"));
  EXPECT_TRUE(shown("Canvas/LevelSelection")) << "selectVehicel switches only its two panels";

  menu.exit(1);
  EXPECT_TRUE(rt::App::headless().quitRequested);
}

TEST_F(MainMenuTest, VolumeSliderAppliesAndStoresTheVolume) {
  // Opening the menu must carry the stored volume to the listener without the slider being
  // touched.
  rt::Prefs::setFloat(PrefKeys::Volume, 0.4f);
  ASSERT_TRUE(openMenu());
  EXPECT_FLOAT_EQ(rt::AudioListener::volume(), 0.4f);
  // A stored volume equal to the slider's own starting value still reaches the listener.
  rt::Prefs::setFloat(PrefKeys::Volume, 0.0f);
  ASSERT_TRUE(openMenu());
  EXPECT_FLOAT_EQ(rt::AudioListener::volume(), 0.0f);
  // A single move of the slider has to do both things: change the volume at once and store it for
  // the next start.
  find("Canvas/SettingPanel/VolumeSlider")->getComponent<rt::Slider>()->setValue(0.75f);
  EXPECT_FLOAT_EQ(rt::AudioListener::volume(), 0.75f);
  EXPECT_FLOAT_EQ(rt::Prefs::getFloat(PrefKeys::Volume), 0.75f);
}

TEST_F(MainMenuTest, NameEntryIsStored) {
  ASSERT_TRUE(openMenu());
  // Submitting the field is enough to store the name; no other button is pressed.
  find("Canvas/ProfilePanel/NameInput")->getComponent<rt::TextInput>()->submit("Ada");
  EXPECT_EQ(rt::Prefs::getString(PrefKeys::UserName), "Ada");
}

TEST_F(MainMenuTest, TheMenuSetsItsOwnSkyAfterALevel) {
  // The sky is held by the application and not by a scene, so the level's sky would stay behind
  // the menu unless the menu set its own.
  ASSERT_TRUE(engine.loadSceneNow("T1_L11"));
  engine.runFrame(1.0 / 60);
  // Fatal on purpose, because the next line dereferences the sky.
  ASSERT_TRUE(rt::App::get().sky());
  EXPECT_EQ(rt::App::get().sky()->name, "Sky_TownSunset");
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(rt::App::get().sky());
  EXPECT_EQ(rt::App::get().sky()->name, "Sky_Menu");
}

}  // namespace
