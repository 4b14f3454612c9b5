// The main-menu scene's hub: switches its four full-screen panels, opens the exit and settings
// dialogs, applies and stores the quality, control and volume settings, keeps the profile (name
// and picture), offers the "Coins" video and opens the store pages.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class MainMenu : public rt::Component {
 public:
  // The full-screen panels, in the order goToNextBackScreen numbers them.
  enum class screen { mainmenu = 0, carselection = 1, modeSelection = 2, LevelSelection = 3 };

  // Modes of the vehicle package's mobile controls (rt::MobileControls) the control choice sets.
  static constexpr int kTouchScreenMode = 0;
  static constexpr int kSteeringWheelMode = 2;
  // Engine quality levels of the three quality choices.
  static constexpr int kLowQualityLevel = 1;
  static constexpr int kMediumQualityLevel = 3;
  static constexpr int kHighQualityLevel = 5;
  static constexpr int kVideoCoins = 100;
  static constexpr int kAddCashBalance = 5000;

  // The menu of the running scene, set whenever its object is enabled.
  static inline rt::Handle<MainMenu> instance;

  rt::Handle<rt::GameObject> exitPanel, settingPanel;
  rt::Handle<rt::GameObject> mainMenu, carSelection, modeSelection, LevelSelection;
  bool addCash = false;  // a tester's switch: every start sets the balance to 5000
  rt::Handle<rt::GameObject> controlBtnSelect, controlBtnUnselect;
  rt::Handle<rt::GameObject> stearingBtnSelect, stearingBtnUnselect;
  rt::Handle<rt::GameObject> lowSelect, lowUnselect, mediumSelect, mediumUnselect, highSelect,
      highUnselect;
  rt::Handle<rt::GameObject> RewardedPanel;
  std::string playerName;                // a designer's note; nothing reads it
  rt::Handle<rt::GameObject> inputName;  // carries the name entry's TextInput
  std::vector<rt::TextureRef> playerIcons;
  rt::Handle<rt::Image> profileIcon;
  rt::Handle<rt::GameObject> profilePanel;
  rt::Handle<rt::AudioSource> _audiosource;
  rt::Handle<rt::Slider> SliderValue;
  // The menu's own sky: without it the menu would keep the sky of the level played last.
  rt::MaterialRef skyboxMat;
  // Store pages. rateUs appends the app's own identifier to the app-details address.
  std::string storeAppDetailsAddress = "https://play.google.com/store/apps/details?id=";
  std::string developerPageAddress = "https://play.google.com/store/apps/developer?id=Roadtest";

  void onEnable() override;
  void start() override;

  void panelOpen(std::string panelName);
  void exit(int num);
  void exit();
  void OnExit();
  void goToNextBackScreen(int screenNum);
  void allScreenOff();
  void selectVehicel();
  void SelectScreen(screen _screen);
  void SelectScreen(int screenNum);  // the same, as a binding passes it
  void LowGraphics();
  void MediumGraphics();
  void HighGraphics();
  void steeringActive();
  void buttonActive();
  void soundSettiing();
  void buttonSound(std::string clip);
  void getName();
  void getPlayerIcon(int playerNum);
  void WatchRewardedVideo();
  void rewardReturn();
  void getcash(int cash);
  void linkOpen(std::string address);
  void rateUs();
  void moreGames();
  // Opens the daily-reward window that is kept across scenes (see the .cpp).
  void openDailyReward();
  // The settings' "Privacy options": the consent form again, through the consent manager that the
  // first scene keeps for the run. Without one (a menu started on its own) an error line.
  void PrivacyOptions();
  void ShowingBannerAds();
  void HidingBannerAds();
  void AdCalling();
  void HidingBigBannerAds();
  void showAdd();

  // The profile picture for a stored "PlayerIcon". A number outside playerIcons is logged and
  // shows the first picture, the one a new player starts with; null only for an empty list.
  rt::TextureRef playerIcon(int index) const;

 private:
  void applyQuality(int graphics, int level);
  // The steering wheel (true) or the touch buttons: looks, vehicle mode and both keys.
  void applyControl(bool wheel);
};
