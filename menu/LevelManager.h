// The level-selection panel: levels 0 up to "unlockedLevel" (as read when the panel starts) are
// open; picking one stores it in "LevelSelected" and shows the start button. A level may also carry
// a video lock, which a rewarded video removes for as long as the panel lives.
#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class LevelManager : public rt::Component {
 public:
  static inline rt::Handle<LevelManager> instance;

  // Indexed by level number.
  std::vector<rt::Handle<rt::GameObject>> levels;
  std::vector<rt::Handle<rt::GameObject>> lockImages;
  rt::Handle<rt::GameObject> StartBtn;
  std::vector<rt::Handle<rt::GameObject>> glowImages;
  int recentglowid = 0;  // a designer's note; nothing reads it
  std::vector<rt::Handle<rt::GameObject>> VideoLocked;
  std::vector<rt::Handle<rt::Button>> LevelBtn;
  std::vector<rt::Handle<rt::GameObject>> LevelWatchLockImg;

  void onEnable() override;
  void start() override;

  void onLevelSelect(int Levelno);
  void loadGlow(int id);
  void gotoGameplay();
  void WatchLevelUnlock(int a);
  void LevelWatch();
  void levelstats();

  int unlockedLevelAtStart() const { return unlockedlevel; }
  int levelWatchUnlock() const { return LevelWatchUnlock; }

 private:
  int unlockedlevel = 0;     // "unlockedLevel" as read at the start step
  int LevelWatchUnlock = 0;  // the level whose video lock is being bought
};
