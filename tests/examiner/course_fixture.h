// A driving course for the examiner, in-process: a scene file from scenes/ on a fresh store, an
// examiner on board from the frame the scene loads, and frames of 1/50 s until its report is in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "examiner/Examiner.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

class ExaminerCourse : public ::testing::Test {
 protected:
  ExaminerCourse() { rt::Prefs::use(store.get()); }
  ~ExaminerCourse() override { rt::Prefs::use(nullptr); }

  // Loads `scene`, lets `prepare` change it, then drives it to the end of the run.
  exam::ExamReport drive(const std::string& scene, std::optional<exam::Rule> broken = {},
                         float timeLimit = 120,
                         const std::function<void(rt::Engine&)>& prepare = {}) {
    rt::Time::setTimeScale(1);
    auto file = std::filesystem::path(__FILE__).parent_path() / "scenes" / scene;
    EXPECT_TRUE(engine.loadSceneFile(file)) << file;
    if (prepare) prepare(engine);
    Examiner* examiner = engine.createObject("Examiner")->addComponent<Examiner>();
    examiner->breakRule = broken ? std::string(exam::ruleName(*broken)) : std::string();
    examiner->timeLimit = timeLimit;
    examiner->levelJustLoaded = true;
    rt::Handle<Examiner> held = examiner;
    const long budget = static_cast<long>((4 * timeLimit + 120) * 50);
    for (long f = 0; held && !held->finished() && f < budget; ++f) engine.runFrame(1.0 / 50);
    if (!held) {
      ADD_FAILURE() << "the examiner went away with its scene";
      return {};
    }
    EXPECT_TRUE(held->finished());
    return held->report();
  }

  static std::string describe(const exam::ExamReport& report) {
    std::ostringstream out;
    exam::printReport(out, report);
    return out.str();
  }

  std::unique_ptr<rt::PrefStore> store = rt::makeMemoryStore();
  rt::LogCapture logs;
  rt::Engine engine;
  rt::EngineSystems systems{engine};
};
