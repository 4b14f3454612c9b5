// Timed routines and delayed calls: game time, real time, time scale, hiding and stopping.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"
#include "probe.h"

namespace rt::test {
namespace {

class Routines : public ::testing::Test {
 protected:
  Engine engine;
  Probe* probe = nullptr;
  void SetUp() override {
    probe = engine.createObject("P")->addComponent<Probe>();
    // A frame of zero length lets the new script start before a test begins, without using up any
    // time.
    engine.runFrame(0);
  }
  // Frames of real time until the probe's counter moves; returns the real seconds it took.
  double realSecondsUntilCounted(double dt, double limit = 10) {
    double t = 0;
    // Compared with the count at entry, so the helper can be called repeatedly without resetting
    // the probe. The limit ends the loop if the routine never finishes.
    int before = probe->counter;
    while (probe->counter == before && t < limit) {
      engine.runFrame(dt);
      t += dt;
    }
    return t;
  }
};

TEST_F(Routines, OneSecondOfGameTimeAtScalesOneAndThree) {
  struct Case {
    float scale;
    // One game second divided by the scale: at 3 it passes in a third of a real second, at 0.5 it
    // takes two.
    double realSeconds;
  } cases[] = {{1.0f, 1.0}, {3.0f, 1.0 / 3.0}, {0.5f, 2.0}};
  for (auto c : cases) {
    Time::setTimeScale(c.scale);
    probe->startRoutine("waitOne");
    // The wait can only end on a frame, so the result may be off by one frame; the 1e-9 covers
    // rounding in the sum.
    EXPECT_NEAR(realSecondsUntilCounted(1.0 / 60.0), c.realSeconds, 1.0 / 60.0 + 1e-9)
        << "scale " << c.scale;
  }
}

TEST_F(Routines, ExactlyOnTheFiftiethFrameOfTwentyMilliseconds) {
  probe->startRoutine("waitOne");
  // 49 frames make 0.98 s, and the next one reaches 1.0. Fifty additions of 0.02 need not give
  // exactly 1 in floating point, yet the wait must not slip to frame 51.
  for (int i = 0; i < 49; ++i) engine.runFrame(0.02);
  EXPECT_EQ(probe->counter, 0);
  engine.runFrame(0.02);
  EXPECT_EQ(probe->counter, 1);
}

TEST_F(Routines, NeverAtScaleZeroButRealTimeWaitsGoOn) {
  Time::setTimeScale(0);
  probe->startRoutine("waitOne");
  int real = 0;
  // The pointer is a parameter, not a capture: a coroutine copies its parameters into its own
  // frame, while captures stay in the lambda object, which is gone after this statement.
  probe->startRoutine([](int* r) -> Routine {
    co_await waitRealtime(0.5);
    ++*r;
  }(&real));
  for (int i = 0; i < 600; ++i) engine.runFrame(1.0 / 60.0);
  EXPECT_EQ(probe->counter, 0);
  EXPECT_EQ(real, 1);
}

TEST_F(Routines, EndsWhenItsObjectIsHiddenUnlessItSurvivesHiding) {
  probe->startRoutine("waitOne");
  RoutineOptions survive;
  survive.survivesHide = true;
  int survived = 0;
  probe->startRoutine(
      [](int* s) -> Routine {
        co_await wait(1.0);
        ++*s;
      }(&survived),
      survive);
  engine.runFrame(0.5);
  // Hidden and shown again with no frame in between, so it is the hiding itself that must end the
  // routine. The 2 s that follow would be enough for either wait to finish.
  probe->gameObject().setActive(false);
  probe->gameObject().setActive(true);
  engine.runFor(2.0, 0.02);
  EXPECT_EQ(probe->counter, 0);
  EXPECT_EQ(survived, 1);
}

TEST_F(Routines, StopByNameAndByHandleAndNextFrameAndCondition) {
  auto h = probe->startRoutine("waitOne");
  probe->stopRoutine("waitOne");
  // No frame has run since the stop, so it must take effect at once.
  EXPECT_FALSE(engine.scheduler().running(h));
  int frames = 0;
  bool flag = false;
  auto ticker = probe->startRoutine([](int* f) -> Routine {
    while (true) {
      ++*f;
      co_await nextFrame();
    }
  }(&frames));
  int waited = 0;
  probe->startRoutine([](bool* fl, int* w) -> Routine {
    co_await waitUntil([fl] { return *fl; });
    ++*w;
  }(&flag, &waited));
  EXPECT_EQ(frames, 1) << "the body runs at once up to its first wait";
  for (int i = 0; i < 3; ++i) engine.runFrame(0.02);
  // One run at the start and one for each of the three frames.
  EXPECT_EQ(frames, 4);
  probe->stopRoutine(ticker);
  // Set only after the ticker has stopped: in the same frames the condition is met once and frames
  // stays at 4.
  flag = true;
  engine.runFor(0.5, 0.02);
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(probe->counter, 0);
  EXPECT_EQ(waited, 1);
}

TEST_F(Routines, DelayedCallByNameRunsAtItsTimeAndRepeatingKeepsItsPeriod) {
  probe->invoke("bump", 0.5);
  // 24 frames make 0.48 s; the 25th reaches 0.5.
  for (int i = 0; i < 24; ++i) engine.runFrame(0.02);
  EXPECT_EQ(probe->counter, 0);
  engine.runFrame(0.02);
  EXPECT_EQ(probe->counter, 1);

  // 0.3 s period with 0.02 s frames: 15 frames each, never drifting to 16.
  probe->counter = 0;
  probe->invokeRepeating("bump", 0.3, 0.3);
  // Ten periods of 0.3 s. The extra 1e-6 keeps rounding from cutting off the last frame. At 16
  // frames a period would last 0.32 s, and the tenth call would come too late at 3.2 s.
  engine.runFor(3.0 + 1e-6, 0.02);
  EXPECT_EQ(probe->counter, 10);
  probe->cancelInvoke("bump");
  EXPECT_FALSE(probe->isInvoking("bump"));
  engine.runFor(1.0, 0.02);
  EXPECT_EQ(probe->counter, 10);

  // No frame runs after the invoke, so the unknown name must be reported by the call itself and
  // not when it falls due.
  LogCapture logs;
  probe->invoke("noSuchOperation", 0.1);
  EXPECT_TRUE(logs.contains("noSuchOperation", LogLevel::Error));
}

TEST_F(Routines, DelayedCallsLiveThroughHidingAndEndWithTheirScript) {
  probe->invoke("bump", 0.1);
  probe->gameObject().setActive(false);
  engine.runFor(0.2, 0.02);
  EXPECT_EQ(probe->counter, 1);
  probe->invoke("bump", 0.1);
  // The probe pointer dangles once its object is destroyed, so the end is checked through a
  // handle. The call still pending at 0.1 s must not run on the dead script.
  Handle<Probe> h(probe);
  engine.destroy(&probe->gameObject());
  engine.runFor(0.5, 0.02);
  EXPECT_FALSE(h);
}

}  // namespace
}  // namespace rt::test
