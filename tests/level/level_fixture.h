// A real level scene with physics, on an empty store, the steering mode back at its default.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle.h"

class LevelScene : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    rt::Prefs::deleteAll();
    rt::Assets::reload();
    rt::MobileControls::setMode(2);
  }
  void TearDown() override { rt::MobileControls::setMode(2); }

  // Loads the scene and runs its first frame (the start steps).
  [[nodiscard]] bool open(const char* scene = "T1_L0") {
    if (!engine.loadSceneNow(scene)) return false;
    engine.runFrame(kFrame);
    return true;
  }
  rt::GameObject* find(const std::string& path) {
    rt::GameObject* o = engine.find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  template <class T>
  T* script(const std::string& path) {
    rt::GameObject* o = find(path);
    T* c = o ? o->getComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return c;
  }

  rt::LogCapture logs;
  rt::Engine engine;
  rt::EngineSystems systems{engine};
};
