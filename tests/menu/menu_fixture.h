// The real main-menu scene on a fresh store, with the app's records cleared.
#pragma once

#include <gtest/gtest.h>

#include "menu/MainMenu.h"
#include "platform/core/app.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

class MenuScene : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::Prefs::deleteAll();
    rt::Assets::reload();
    auto& app = rt::App::headless();
    app.qualityChanges.clear();
    app.openedUrls.clear();
    app.quitRequested = false;
  }
  // Loads the menu and runs its start step.
  [[nodiscard]] bool openMenu() {
    if (!engine.loadSceneNow("MainMenuScene")) return false;
    engine.runFrame(1.0 / 60);
    return MainMenu::instance.get() != nullptr;
  }
  rt::GameObject* find(const char* path) {
    rt::GameObject* o = engine.find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool shown(const char* path) {
    rt::GameObject* o = find(path);
    return o && o->activeSelf();
  }

  rt::Engine engine;
};
