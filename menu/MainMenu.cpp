/*
 * Drives the main menu by keeping what is shown, what the engine uses and what is stored in step.
 * start() restores the saved volume, quality and control through the same methods that scene
 * bindings can call, so each restored choice also sets its looks and writes its key again. Panel
 * changes hide the four full-screen panels before showing one. Rewards arrive through a callback
 * given to the ad handler, and most other actions are short calls into the app, the stored
 * preferences or the scene loader.
 */
#include "menu/MainMenu.h"

#include <string>

#include "ads/AdsHandler.h"
#include "ads/GDPR_VexaManager.h"
#include "data/GamePlayDataManager.h"
#include "data/PrefKeys.h"
#include "menu/Streakly.h"
#include "menu/StreaklyInterface.h"
#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle.h"

namespace {

// One choice's pair of looks: the selected one shown when chosen, the other otherwise.
void showLook(const rt::Handle<rt::GameObject>& select, const rt::Handle<rt::GameObject>& unselect,
              bool chosen) {
  show(select, chosen);
  show(unselect, !chosen);
}

}  // namespace

void MainMenu::onEnable() {
  instance = this;
  // With no material set, the sky stays as it is.
  if (skyboxMat) rt::App::get().setSky(skyboxMat);
}

void MainMenu::start() {
  rt::App::get().setCursor(true, false);
  // Replaces whatever source the scene put in _audiosource with the one on this object;
  // buttonSound() plays through it.
  _audiosource = getComponent<rt::AudioSource>();
  rt::Time::setTimeScale(1);
  // The slider's change binding (soundSettiing) applies the stored volume. A slider that already
  // shows it tells nobody, which would leave the listener as it was (a muted player would hear
  // the menu), so then the volume is applied here.
  if (rt::Slider* slider = SliderValue.get()) {
    // Read before setValue(), since the comparison below needs the old value. If the slider
    // already stands at 1 and the stored volume is 1, nothing changes, no binding fires and
    // soundSettiing() has to be called directly.
    const float shown = slider->value();
    slider->setValue(rt::Prefs::getFloat(PrefKeys::Volume, 1.0f));
    if (slider->value() == shown) soundSettiing();
  }
  // Overwrites the balance instead of adding to it, and does so before the refresh below.
  if (addCash) rt::Prefs::setInt(PrefKeys::Cash, kAddCashBalance);
  GamePlayDataManager::refreshFound(*this);

  // No stored choice means high quality. HighGraphics() also writes the key, so later starts go
  // through the switch.
  if (!rt::Prefs::hasKey(PrefKeys::Graphics)) {
    HighGraphics();
  } else {
    switch (rt::Prefs::getInt(PrefKeys::Graphics)) {
      case PrefKeys::kGraphicsLow:
        LowGraphics();
        break;
      case PrefKeys::kGraphicsMedium:
        MediumGraphics();
        break;
      case PrefKeys::kGraphicsHigh:
        HighGraphics();
        break;
      default:  // an unknown stored choice leaves the quality as the device has it
        break;
    }
  }

  // The wheel is the default when nothing is stored. Any stored value other than kStearingWheel
  // selects the buttons, including one this code does not know.
  if (rt::Prefs::hasKey(PrefKeys::Stearing) &&
      rt::Prefs::getInt(PrefKeys::Stearing) != PrefKeys::kStearingWheel)
    buttonActive();
  else
    steeringActive();

  // The name key doubles as the sign that a first run has taken place, and the default name stored
  // below makes the next start return here. Setup needed on every start must therefore go above
  // this line.
  if (rt::Prefs::hasKey(PrefKeys::UserName)) return;
  // First run: the profile panel opens before the defaults below are stored.
  show(profilePanel, true);
  show(mainMenu, false);
  rt::Prefs::setInt(PrefKeys::PlayerIcon, 0);
  rt::Prefs::setString(PrefKeys::UserName, "Player Name");
}

// The match is exact and case-sensitive; any other name opens nothing.
void MainMenu::panelOpen(std::string panelName) {
  if (panelName == "Exit")
    show(exitPanel, true);
  else if (panelName == "Setting")
    show(settingPanel, true);
}

// 1 confirms and quits, 2 closes the dialog, and other numbers do nothing.
void MainMenu::exit(int num) {
  if (num == 2)
    show(exitPanel, false);
  else if (num == 1)
    rt::App::get().quit();
}

void MainMenu::exit() {
  rt::App::get().quit();
}

void MainMenu::OnExit() {
  rt::App::get().quit();
}

void MainMenu::goToNextBackScreen(int screenNum) {
  // The order must match the screen enum: 2, for example, shows modeSelection. A panel added here
  // also needs a place in the range check and in allScreenOff().
  const rt::Handle<rt::GameObject>* panels[] = {&mainMenu, &carSelection, &modeSelection,
                                                &LevelSelection};
  // Checked before anything is hidden, so a number out of range leaves the current panel up
  // instead of a blank menu.
  if (screenNum < 0 || screenNum > 3) return;
  allScreenOff();
  show(*panels[screenNum], true);
}

void MainMenu::allScreenOff() {
  show(mainMenu, false);
  show(carSelection, false);
  show(modeSelection, false);
  show(LevelSelection, false);
}

// Touches only these two panels; modeSelection and LevelSelection keep their state, unlike in
// goToNextBackScreen().
void MainMenu::selectVehicel() {
  show(carSelection, true);
  show(mainMenu, false);
}

void MainMenu::SelectScreen(screen) {}

void MainMenu::SelectScreen(int screenNum) {
  SelectScreen(static_cast<screen>(screenNum));
}

// Takes two different numbers: graphics is the choice as stored under its key, level is the
// engine's own quality level. Medium, for example, stores kGraphicsMedium but sets engine level 3.
// All three pairs of looks are derived from the one choice, so picking one also clears the look of
// the previous one.
void MainMenu::applyQuality(int graphics, int level) {
  showLook(lowSelect, lowUnselect, graphics == PrefKeys::kGraphicsLow);
  showLook(mediumSelect, mediumUnselect, graphics == PrefKeys::kGraphicsMedium);
  showLook(highSelect, highUnselect, graphics == PrefKeys::kGraphicsHigh);
  rt::App::get().setQualityLevel(level, true);
  rt::Prefs::setInt(PrefKeys::Graphics, graphics);
}

void MainMenu::LowGraphics() {
  applyQuality(PrefKeys::kGraphicsLow, kLowQualityLevel);
}

void MainMenu::MediumGraphics() {
  applyQuality(PrefKeys::kGraphicsMedium, kMediumQualityLevel);
}

void MainMenu::HighGraphics() {
  applyQuality(PrefKeys::kGraphicsHigh, kHighQualityLevel);
}

void MainMenu::steeringActive() {
  applyControl(true);
}

void MainMenu::buttonActive() {
  applyControl(false);
}

// Both pairs of looks follow the one flag, so they stay opposite: true selects the wheel and sets
// mode 2, false selects the buttons and sets mode 0.
void MainMenu::applyControl(bool wheel) {
  showLook(stearingBtnSelect, stearingBtnUnselect, wheel);
  showLook(controlBtnSelect, controlBtnUnselect, !wheel);
  rt::MobileControls::setMode(wheel ? kSteeringWheelMode : kTouchScreenMode);
  rt::Prefs::setInt(PrefKeys::Stearing,
                    wheel ? PrefKeys::kStearingWheel : PrefKeys::kStearingButtons);
  // Written as 1 for either choice, so this key tells that a control was applied, not which one.
  rt::Prefs::setInt(PrefKeys::BtnControll, 1);
}

void MainMenu::soundSettiing() {
  rt::Slider* slider = SliderValue.get();
  if (!slider) {
    rt::Log::error("MainMenu on \"" + gameObject().path() + "\": no volume slider is set");
    return;
  }
  // The listener and the stored key take the same slider value, so the next start() restores what
  // the player last heard.
  rt::AudioListener::setVolume(slider->value());
  rt::Prefs::setFloat(PrefKeys::Volume, slider->value());
}

void MainMenu::buttonSound(std::string clip) {
  rt::ClipRef sound = rt::Assets::clip(clip);
  if (!sound) {
    rt::Log::error("MainMenu.buttonSound: no sound \"" + clip + "\" in the catalogue");
    return;
  }
  // The source is looked up in start(); if this object has none, a known sound is skipped without
  // a log line.
  if (rt::AudioSource* source = _audiosource.get()) source->playOneShot(sound);
}

void MainMenu::getName() {
  rt::GameObject* field = inputName.get();
  auto* input = field ? field->getComponent<rt::TextInput>() : nullptr;
  if (!input) {
    rt::Log::error("MainMenu on \"" + gameObject().path() + "\": inputName has no TextInput");
    return;
  }
  // Replaces the default name that start() stored on the first run.
  rt::Prefs::setString(PrefKeys::UserName, input->text());
}

rt::TextureRef MainMenu::playerIcon(int index) const {
  if (playerIcons.empty()) {
    rt::Log::error("MainMenu on \"" + gameObject().path() + "\": playerIcons is empty");
    return nullptr;
  }
  // The size is cast to int so that a negative index is compared as signed. With four pictures, 0
  // to 3 pass, while -1 and 4 fall back to picture 0.
  if (index < 0 || index >= static_cast<int>(playerIcons.size())) {
    rt::Log::error("\"PlayerIcon\" " + std::to_string(index) + " is outside the " +
                   std::to_string(playerIcons.size()) + " profile pictures; showing picture 0");
    return playerIcons.front();
  }
  return playerIcons[static_cast<size_t>(index)];
}

void MainMenu::getPlayerIcon(int playerNum) {
  rt::Prefs::setInt(PrefKeys::PlayerIcon, playerNum);
  rt::TextureRef picture = playerIcon(rt::Prefs::getInt(PrefKeys::PlayerIcon));
  // An out-of-range number still gives the first picture here. Only an empty list gives null, and
  // the image then keeps the sprite it has.
  if (rt::Image* image = profileIcon.get(); image && picture) image->sprite = picture;
}

void MainMenu::WatchRewardedVideo() {
  // Returns without paying anything itself; the coins are added in rewardReturn(), when the ad
  // handler calls it.
  if (AdsHandler* ads = findAdsHandler())
    ads->ShowRewardedAdsBoth(bindCall(this, &MainMenu::rewardReturn));
}

void MainMenu::rewardReturn() {
  // Adds to the "Coins" key, which is separate from the cash balance: 250 becomes 350.
  rt::Prefs::setInt(PrefKeys::Coins, rt::Prefs::getInt(PrefKeys::Coins) + kVideoCoins);
  show(RewardedPanel, true);
}

void MainMenu::getcash(int cash) {
  int balance = GamePlayDataManager::addToCash(cash);
  rt::Log::error(std::to_string(balance));
  // Loading the active scene again rebuilds the menu, so its start() refreshes the screens after
  // the balance has changed. With addCash on, that start sets the balance back to 5000.
  rt::engine().loadScene(rt::engine().activeScene());
}

void MainMenu::linkOpen(std::string address) {
  // The text is used as a scene to load, not as a web address; web pages go through openUrl(), as
  // in rateUs().
  rt::engine().loadScene(address);
}

// The system opens only http(s) addresses, and never through a shell.
void MainMenu::rateUs() {
  // The identifier is appended as it is, so the configured address must end exactly where it
  // belongs, as the default does with "id=".
  rt::App::get().openUrl(storeAppDetailsAddress + rt::App::get().identifier());
}

void MainMenu::moreGames() {
  rt::App::get().openUrl(developerPageAddress);
}

void MainMenu::PrivacyOptions() {
  if (GDPR_VexaManager* consent = rt::findFirst<GDPR_VexaManager>())
    consent->ShowPrivacyOptions();
  else
    rt::Log::error("Privacy options: no consent manager runs (the game starts on the splash)");
}

void MainMenu::openDailyReward() {
  // The window lives through scene loads, and the copy every later load of the menu brings
  // removes itself at once: a button bound to the scene's own copy would reach nothing once the
  // player has been to a level and back. The window the reward rules kept is the one opened.
  Streakly* rules = Streakly::_instance.get();
  // The window is looked up on the same object that carries the reward rules. No rules, no window
  // component and no canvas all end in the one error below.
  StreaklyInterface* window =
      rules ? rules->gameObject().getComponent<StreaklyInterface>() : nullptr;
  rt::GameObject* canvas = window ? window->canvas.get() : nullptr;
  if (!canvas) {
    rt::Log::error(gameObject().path() + ": no daily-reward window to open");
    return;
  }
  canvas->setActive(true);
}

// These five do nothing when called, but they are registered in the table below, so a scene
// binding that names one still finds it.
void MainMenu::ShowingBannerAds() {}
void MainMenu::HidingBannerAds() {}
void MainMenu::AdCalling() {}
void MainMenu::HidingBigBannerAds() {}
void MainMenu::showAdd() {}

// The quoted names are what scene data and bindings refer to, so renaming a member in C++ is
// harmless to them as long as its string stays the same.
RT_REFLECT(MainMenu, rt::Component) {
  t.field("exitPanel", &MainMenu::exitPanel);
  t.field("settingPanel", &MainMenu::settingPanel);
  t.field("mainMenu", &MainMenu::mainMenu);
  t.field("carSelection", &MainMenu::carSelection);
  t.field("modeSelection", &MainMenu::modeSelection);
  t.field("LevelSelection", &MainMenu::LevelSelection);
  t.field("addCash", &MainMenu::addCash);
  t.field("controlBtnSelect", &MainMenu::controlBtnSelect);
  t.field("controlBtnUnselect", &MainMenu::controlBtnUnselect);
  t.field("stearingBtnSelect", &MainMenu::stearingBtnSelect);
  t.field("stearingBtnUnselect", &MainMenu::stearingBtnUnselect);
  t.field("lowSelect", &MainMenu::lowSelect);
  t.field("lowUnselect", &MainMenu::lowUnselect);
  t.field("mediumSelect", &MainMenu::mediumSelect);
  t.field("mediumUnselect", &MainMenu::mediumUnselect);
  t.field("highSelect", &MainMenu::highSelect);
  t.field("highUnselect", &MainMenu::highUnselect);
  t.field("RewardedPanel", &MainMenu::RewardedPanel);
  t.field("playerName", &MainMenu::playerName);
  t.field("inputName", &MainMenu::inputName);
  t.field("playerIcons", &MainMenu::playerIcons);
  t.field("profileIcon", &MainMenu::profileIcon);
  t.field("profilePanel", &MainMenu::profilePanel);
  t.field("_audiosource", &MainMenu::_audiosource);
  t.field("SliderValue", &MainMenu::SliderValue);
  t.field("skyboxMat", &MainMenu::skyboxMat);
  t.field("storeAppDetailsAddress", &MainMenu::storeAppDetailsAddress);
  t.field("developerPageAddress", &MainMenu::developerPageAddress);
  t.op("panelOpen", &MainMenu::panelOpen);
  // A binding names one operation; the argument-free exit is reached as OnExit.
  t.op("exit", static_cast<void (MainMenu::*)(int)>(&MainMenu::exit));
  t.op("OnExit", &MainMenu::OnExit);
  t.op("goToNextBackScreen", &MainMenu::goToNextBackScreen);
  t.op("allScreenOff", &MainMenu::allScreenOff);
  t.op("selectVehicel", &MainMenu::selectVehicel);
  // The name is overloaded, so the cast is needed to pick the version that takes a plain int.
  t.op("SelectScreen", static_cast<void (MainMenu::*)(int)>(&MainMenu::SelectScreen));
  t.op("LowGraphics", &MainMenu::LowGraphics);
  t.op("MediumGraphics", &MainMenu::MediumGraphics);
  t.op("HighGraphics", &MainMenu::HighGraphics);
  t.op("steeringActive", &MainMenu::steeringActive);
  t.op("buttonActive", &MainMenu::buttonActive);
  t.op("soundSettiing", &MainMenu::soundSettiing);
  t.op("buttonSound", &MainMenu::buttonSound);
  t.op("getName", &MainMenu::getName);
  t.op("getPlayerIcon", &MainMenu::getPlayerIcon);
  t.op("WatchRewardedVideo", &MainMenu::WatchRewardedVideo);
  t.op("rewardReturn", &MainMenu::rewardReturn);
  t.op("getcash", &MainMenu::getcash);
  t.op("linkOpen", &MainMenu::linkOpen);
  t.op("rateUs", &MainMenu::rateUs);
  t.op("moreGames", &MainMenu::moreGames);
  t.op("openDailyReward", &MainMenu::openDailyReward);
  t.op("PrivacyOptions", &MainMenu::PrivacyOptions);
  t.op("ShowingBannerAds", &MainMenu::ShowingBannerAds);
  t.op("HidingBannerAds", &MainMenu::HidingBannerAds);
  t.op("AdCalling", &MainMenu::AdCalling);
  t.op("HidingBigBannerAds", &MainMenu::HidingBigBannerAds);
  t.op("showAdd", &MainMenu::showAdd);
}
