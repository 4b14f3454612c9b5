#include "menu/LevelManager.h"

#include <algorithm>
#include <string>

#include "ads/AdsHandler.h"
#include "data/GamePlayDataManager.h"
#include "data/PrefKeys.h"
#include "data/SceneNames.h"
#include "platform/core/log.h"
#include "platform/store/prefs.h"

namespace {

template <class T>
T* at(const std::vector<rt::Handle<T>>& list, int index, const char* listName,
      const rt::Component& owner) {
  if (index >= 0 && index < static_cast<int>(list.size()))
    if (T* item = list[static_cast<size_t>(index)].get()) return item;
  rt::Log::error("LevelManager on \"" + owner.gameObject().path() + "\": " + listName +
                 " has no entry for level " + std::to_string(index));
  return nullptr;
}

}  // namespace

// Pre-loaded here so an interstitial is ready by the time a level starts.
void LevelManager::onEnable() {
  if (AdsHandler* ads = findAdsHandler()) ads->LoadInterstitialAd();
}

void LevelManager::start() {
  instance = this;
  if (rt::GameObject* start = StartBtn.get()) start->setActive(false);
  GamePlayDataManager::refreshFound(*this);
  levelstats();
  GamePlayDataManager::refreshInstance();
}

void LevelManager::levelstats() {
  unlockedlevel = rt::Prefs::getInt(PrefKeys::UnlockedLevel);
  const int locks = static_cast<int>(lockImages.size());
  // Past the last level the next-level button keeps raising the key, so a value beyond the
  // lock images is an ordinary state: every lock is open.
  if (unlockedlevel >= locks)
    rt::Log::debug("\"unlockedLevel\" " + std::to_string(unlockedlevel) + " opens all " +
                   std::to_string(locks) + " levels");
  for (int i = 0; i <= unlockedlevel && i < locks; ++i)
    if (rt::GameObject* lock = lockImages[static_cast<size_t>(i)].get()) lock->setActive(false);
  // A video lock is offered only where watching it lets the level start, within the open range.
  // Beyond it the ordinary padlock shows alone: a level picked there would stay shut whatever the
  // player watched.
  for (size_t i = static_cast<size_t>(std::max(unlockedlevel + 1, 0)); i < VideoLocked.size(); ++i)
    if (rt::GameObject* overlay = VideoLocked[i].get()) {
      overlay->setActive(false);
      // Looks and answers like every other locked level: the pick is refused, not the tap.
      if (i < LevelBtn.size())
        if (rt::Button* button = LevelBtn[i].get()) button->interactable = true;
    }
  for (size_t i = static_cast<size_t>(std::max(unlockedlevel + 1, 0)); i < LevelWatchLockImg.size();
       ++i)
    if (rt::GameObject* badge = LevelWatchLockImg[i].get()) badge->setActive(false);
}

void LevelManager::onLevelSelect(int Levelno) {
  rt::GameObject* start = StartBtn.get();
  if (Levelno > unlockedlevel) {
    if (start) start->setActive(false);
    return;
  }
  if (start) start->setActive(true);
  rt::Prefs::setInt(PrefKeys::LevelSelected, Levelno);
}

void LevelManager::loadGlow(int id) {
  for (auto& glow : glowImages)
    if (rt::GameObject* g = glow.get(); g && g->activeSelf()) g->setActive(false);
  if (rt::GameObject* g = at(glowImages, id, "glowImages", *this)) g->setActive(true);
}

void LevelManager::gotoGameplay() {
  rt::engine().loadScene(SceneNames::level(rt::Prefs::getInt(PrefKeys::LevelSelected)));
}

void LevelManager::WatchLevelUnlock(int a) {
  // Recorded before asking, so a reward that is paid at once still unlocks this level.
  LevelWatchUnlock = a;
  if (AdsHandler* ads = findAdsHandler())
    ads->ShowRewardedAdsBoth(bindCall(this, &LevelManager::LevelWatch));
}

void LevelManager::LevelWatch() {
  const int level = LevelWatchUnlock;
  rt::Prefs::setInt(PrefKeys::indexed(PrefKeys::UnlockedLevelPrefix, level), 1);
  if (rt::GameObject* overlay = at(VideoLocked, level, "VideoLocked", *this))
    overlay->setActive(false);
  if (rt::Button* button = at(LevelBtn, level, "LevelBtn", *this)) button->interactable = true;
  if (rt::GameObject* lock = at(LevelWatchLockImg, level, "LevelWatchLockImg", *this))
    lock->setActive(false);
}

RT_REFLECT(LevelManager, rt::Component) {
  t.field("levels", &LevelManager::levels);
  t.field("lockImages", &LevelManager::lockImages);
  t.field("StartBtn", &LevelManager::StartBtn);
  t.field("glowImages", &LevelManager::glowImages);
  t.field("recentglowid", &LevelManager::recentglowid);
  t.field("VideoLocked", &LevelManager::VideoLocked);
  t.field("LevelBtn", &LevelManager::LevelBtn);
  t.field("LevelWatchLockImg", &LevelManager::LevelWatchLockImg);
  t.op("onLevelSelect", &LevelManager::onLevelSelect);
  t.op("loadGlow", &LevelManager::loadGlow);
  t.op("gotoGameplay", &LevelManager::gotoGameplay);
  t.op("WatchLevelUnlock", &LevelManager::WatchLevelUnlock);
  t.op("LevelWatch", &LevelManager::LevelWatch);
  t.op("levelstats", &LevelManager::levelstats);
}
