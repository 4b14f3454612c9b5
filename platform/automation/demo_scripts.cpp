// The demo scenes' scripts: a narrated drive down a road (scene files, routines, delayed calls,
// time scale) and the physics demo's volumes and crash reporter. They stand in for the game until
// its own scenes lead the build list, and the tests use them as a known scene.
#include <cmath>

#include "platform/bodies/bodies.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"

namespace roadtest {

class DemoNarrator : public rt::Component {
 public:
  rt::Handle<rt::GameObject> car;
  std::vector<rt::Handle<rt::GameObject>> posts;
  float speed = 10;  // metres per second of game time
  float duration = 8;

  void start() override {
    rt::Log::debug("demo: the car starts at z = 0 and drives at " + std::to_string(int(speed)) +
                   " m/s");
    startRoutine(drive());
    invokeRepeating("tick", 1.0, 1.0);
  }

  void tick() {
    if (!car) return;
    rt::Log::debug("demo: t = " + std::to_string(int(std::round(rt::Time::time()))) +
                   " s, car at z = " + std::to_string(int(car->transform().position().z)));
  }

 private:
  size_t passed_ = 0;

  rt::Routine drive() {
    while (rt::Time::time() < duration) {
      if (car) {
        car->transform().translate({0, 0, speed * rt::Time::deltaTime()}, true);
        while (passed_ < posts.size() && posts[passed_] &&
               car->transform().position().z >= posts[passed_]->transform().position().z) {
          rt::Log::debug("demo: passed " + posts[passed_]->name());
          ++passed_;
        }
      }
      if (passed_ == 2 && rt::Time::timeScale() == 1.0f) {
        rt::Log::debug("demo: slow motion (time scale 0.5) for the third post");
        rt::Time::setTimeScale(0.5f);
      }
      co_await rt::nextFrame();
    }
    rt::Time::setTimeScale(1);
    rt::Log::debug("demo: finished after " + std::to_string(rt::Time::realtime()) +
                   " s of real time; quitting");
    rt::App::get().quit();
  }
};

}  // namespace roadtest

using roadtest::DemoNarrator;
RT_REFLECT(DemoNarrator, rt::Component) {
  t.field("car", &DemoNarrator::car);
  t.field("posts", &DemoNarrator::posts);
  t.field("speed", &DemoNarrator::speed);
  t.field("duration", &DemoNarrator::duration);
  t.op("tick", &DemoNarrator::tick);
}

namespace roadtest {

// A trigger volume of the physics demo that says what passes through it.
class DemoVolume : public rt::Component {
 public:
  void onTriggerEnter(rt::Collider& other) override {
    stays_ = 0;
    rt::Log::debug("demo: " + name() + ": enter " + other.gameObject().tag());
  }
  void onTriggerStay(rt::Collider&) override { ++stays_; }
  void onTriggerExit(rt::Collider& other) override {
    rt::Log::debug("demo: " + name() + ": exit " + other.gameObject().tag() + " after " +
                   std::to_string(stays_) + " stays");
  }

 private:
  int stays_ = 0;
};

// On the demo's car: says what it runs into (the road itself is not news).
class DemoCrash : public rt::Component {
 public:
  void onCollisionEnter(const rt::Collision& c) override {
    if (c.gameObject && !c.gameObject->compareTag("Untagged"))
      rt::Log::debug("demo: the car hit " + c.gameObject->name() + " (" + c.gameObject->tag() +
                     ")");
  }
};

}  // namespace roadtest

using roadtest::DemoCrash;
using roadtest::DemoVolume;
RT_REFLECT(DemoVolume, rt::Component) {}
RT_REFLECT(DemoCrash, rt::Component) {}
