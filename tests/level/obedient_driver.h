// A driver who obeys every rule, driving a level the way a player at the controls would: through
// the same input buttons and axes, the HUD's buttons and the hold-to-brake area. It reads the
// level as the examiner does: it steers for the one route volume that is switched on, signals
// before a turn check, stops in stop lines, waits on a signal's plane until green, slows in
// yield volumes, and after the route drives into the bay (or over the race line).
#pragma once

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "level/GameManager.h"
#include "level/StartRacing.h"
#include "level/carParking.h"
#include "level/gamePlayManager.h"
#include "platform/bodies/bodies.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/vehicle.h"
#include "rules/checkPoints.h"
#include "rules/checkTrafficLight.h"
#include "rules/leftTurnIndicator.h"
#include "rules/stopSignCheck.h"
#include "rules/stopSignHandler.h"
#include "rules/trafficLightHandling.h"
#include "rules/yieldSignCheck.h"

// What the driver does at each rule. The defaults obey them all; a test that wants a fine turns
// one off, or sends the car off the route once a given route volume is on.
struct Manners {
  bool belt = true;
  bool signal = true;
  bool stops = true;
  bool yields = true;
  std::string leaveLightOn = "Green";
  std::string detourWhen;        // the route volume whose turn starts the detour
  std::vector<rt::Vec3> detour;  // driven through in order; then the car stops
  std::string until;             // the drive ends once this alert shows
};

struct DriveResult {
  bool completed = false;
  bool failed = false;
  double gameSeconds = 0;
  std::set<std::string> alertsShown;  // names of the alerts seen on screen
  std::string problem;                // what stopped the drive, when it did not end
};

class ObedientDriver {
 public:
  static constexpr double kStep = 0.02;  // one physics step a frame
  float cruiseKmh = 36;
  float raceKmh = 60;

  explicit ObedientDriver(rt::Engine& engine, Manners manners = {})
      : engine_(engine), manners_(std::move(manners)) {}

  DriveResult drive(double gameLimit) {
    DriveResult out;
    double start = rt::Time::time();
    while (rt::Time::time() - start < gameLimit) {
      engine_.runFrame(kStep);
      noteAlerts(out);
      if (!manners_.until.empty() && out.alertsShown.count(manners_.until)) break;
      if (live("Canvas/LevelComplete")) {
        out.completed = true;
        break;
      }
      if (live("Canvas/LevelFailed") || live("Canvas/Race/Loss")) {
        out.failed = true;
        break;
      }
      if (!out.problem.empty()) break;
      out.problem = control();
    }
    letGo();
    out.gameSeconds = rt::Time::time() - start;
    if (!out.completed && !out.failed && out.problem.empty()) out.problem = "out of time";
    return out;
  }

 private:
  rt::Engine& engine_;
  Manners manners_;
  bool belted_ = false;
  bool holding_ = false;
  bool detouring_ = false;
  size_t detourNext_ = 0;

  rt::GameObject* find(const std::string& path) const { return engine_.find(path); }
  bool live(const std::string& path) const {
    rt::GameObject* o = find(path);
    return o && o->live();
  }
  bool click(const std::string& path) const {
    rt::GameObject* o = find(path);
    auto* b = o ? o->getComponent<rt::Button>() : nullptr;
    return b && b->click();
  }

  void noteAlerts(DriveResult& out) const {
    if (rt::GameObject* alerts = find("Canvas/Drive/Alerts"))
      for (size_t i = 0; i < alerts->childCount(); ++i)
        if (alerts->child(i)->live()) out.alertsShown.insert(alerts->child(i)->name());
  }

  static rt::Vec3 flat(rt::Vec3 v) { return {v.x, 0, v.z}; }

  // The box of a volume in its own frame: the car's position inside it and how far outside.
  struct Place {
    bool inside;
    float outside;  // metres from the box on the ground, 0 inside
    bool ahead;
  };
  static Place placeIn(const rt::GameObject& volume, const rt::Transform& car) {
    auto* box = volume.getComponent<rt::BoxCollider>();
    rt::Vec3 local = volume.transform().inverseTransformPoint(car.position());
    float hx = box ? box->size.x / 2 : 1, hz = box ? box->size.z / 2 : 1;
    float dx = std::max(std::fabs(local.x) - hx, 0.0f);
    float dz = std::max(std::fabs(local.z) - hz, 0.0f);
    rt::Vec3 to = flat(volume.transform().position() - car.position());
    return {dx == 0 && dz == 0, std::sqrt(dx * dx + dz * dz), rt::dot(to, flat(car.forward())) > 0};
  }

  // The one route volume that is switched on, and the one after it.
  rt::GameObject* activeElement(rt::GameObject** following, std::string& problem) const {
    rt::GameObject* found = nullptr;
    for (auto& o : engine_.objects()) {
      if (!o->live()) continue;
      rt::Handle<rt::GameObject> next;
      if (auto* c = o->getComponent<checkPoints>())
        next = c->otherObject;
      else if (auto* t = o->getComponent<leftTurnIndicator>())
        next = t->nextObject;
      else if (auto* s = o->getComponent<stopSignHandler>())
        next = s->nextObject;
      else if (auto* l = o->getComponent<trafficLightHandling>())
        next = l->nextObject;
      else
        continue;
      if (found) problem = "two route volumes are on: " + found->path() + ", " + o->path();
      found = o.get();
      *following = next.get();
    }
    return found;
  }

  rt::GameObject* endTarget() const {
    if (auto* race = engine_.findFirst<StartRacing>()) return &race->gameObject();
    for (auto& o : engine_.objects())
      if (o->live() && o->compareTag("finish")) return o.get();
    return nullptr;
  }

  // The speed the rules allow here, in km/h (0: stand still).
  float ruleCap(const rt::Transform& car) const {
    float cap = 1000;
    for (auto* stop : engine_.findAll<stopSignCheck>()) {
      if (stop->accepted() || !manners_.stops) continue;
      Place p = placeIn(stop->gameObject(), car);
      if (p.inside) cap = 0;
      if (p.ahead && p.outside < 25) cap = std::min(cap, 14.0f);
    }
    for (auto* yield : engine_.findAll<yieldSignCheck>()) {
      if (yield->judged() || !manners_.yields) continue;
      Place p = placeIn(yield->gameObject(), car);
      if (p.inside || (p.ahead && p.outside < 25)) cap = std::min(cap, 18.0f);
    }
    for (auto* light : engine_.findAll<checkTrafficLight>()) {
      if (light->active && light->trafficMode != manners_.leaveLightOn) cap = 0;
      Place p = placeIn(light->gameObject(), car);
      if (p.ahead && p.outside < 25) cap = std::min(cap, 18.0f);
    }
    return cap;
  }

  static float bendDegrees(rt::Vec3 at, rt::Vec3 via, rt::Vec3 to) {
    rt::Vec3 a = flat(via - at), b = flat(to - via);
    if (a.length() < 0.1f || b.length() < 0.1f) return 0;
    float c = std::clamp(rt::dot(a.normalized(), b.normalized()), -1.0f, 1.0f);
    return std::acos(c) * 57.2958f;
  }

  std::string control() {
    GameManager* level = GameManager::instance.get();
    gamePlayManager* conduct = gamePlayManager::instance.get();
    if (!level || !level->car) return "no level controller or car";
    rt::GameObject& carObject = *level->car;
    auto* car = carObject.getComponent<rt::CarController>();
    auto* body = carObject.getComponent<rt::Rigidbody>();
    if (!car || !body) return "the car has no controller or body";

    if (live("Canvas/TutorialPanel")) {
      if (conduct && !conduct->leftIndicatorOn) click("Canvas/Drive/LeftIndicator");
      click("Canvas/TutorialPanel/Close");
      return "";
    }
    if (manners_.belt && !belted_ && live("Canvas/Drive/SeatBelt"))
      belted_ = click("Canvas/Drive/SeatBelt");
    if (body->drag() > 1 && !holding_) {  // held by the race start
      setPedals(false, false);
      return "";
    }

    std::string problem;
    rt::GameObject* following = nullptr;
    rt::GameObject* target = activeElement(&following, problem);
    if (!problem.empty()) return problem;
    bool onRoute = target != nullptr;
    if (!target) target = endTarget();
    if (!target) return "nothing to drive to";

    if (auto* turn = target->getComponent<leftTurnIndicator>())
      if (manners_.signal && turn->leftIndicatorCheck && !turn->leftIndicatorTutorial && conduct &&
          !conduct->leftIndicatorOn)
        click("Canvas/Drive/LeftIndicator");

    const rt::Transform& t = carObject.transform();
    rt::Vec3 aim = target->transform().position();
    if (!detouring_ && !manners_.detour.empty() && target->name() == manners_.detourWhen)
      detouring_ = true;
    if (detouring_) {
      while (detourNext_ < manners_.detour.size() &&
             flat(manners_.detour[detourNext_] - t.position()).length() < 3)
        ++detourNext_;
      if (detourNext_ >= manners_.detour.size()) {
        drive(*car, 0);
        return "";
      }
      aim = manners_.detour[detourNext_];
      following = nullptr;  // the detour has no bends worth planning for
    }
    rt::Vec3 to = flat(aim - t.position());
    float angle =
        std::atan2(rt::dot(to, flat(t.right())), rt::dot(to, flat(t.forward()))) * 57.2958f;
    rt::Input::setAxis("steer", std::clamp(angle / 25.0f, -1.0f, 1.0f));

    bool racing = engine_.findFirst<StartRacing>() != nullptr;
    float want = racing ? raceKmh : cruiseKmh;
    if (following) {
      float bend = bendDegrees(t.position(), aim, following->transform().position());
      float corner = std::max(12.0f, want - (want - 12) * std::min(1.0f, bend / 75));
      float ms = corner / 3.6f;
      want = std::min(want, std::sqrt(ms * ms + 2 * 3.0f * to.length()) * 3.6f);
    }
    if (std::fabs(angle) > 30) want = std::min(want, 12.0f);
    if (!onRoute) {
      bool parked = false;
      if (auto* judge = carObject.getComponent<carParking>()) parked = judge->isCompleted();
      auto* race = engine_.findFirst<StartRacing>();
      if (parked || (race && race->finished()))
        want = 0;
      else if (!racing)
        want = std::min(want, std::max(4.0f, std::min(8.0f, to.length() * 1.5f)));
    }
    want = std::min(want, ruleCap(t));
    drive(*car, want);
    return "";
  }

  void drive(rt::CarController& car, float want) {
    // The brake button drives backwards below 2 km/h; the hold-to-brake area stops a car dead.
    float v = car.forwardSpeedKmh();
    if (want <= 0) {
      if (v > 2.5f) {
        setPedals(false, true);
      } else {
        setPedals(false, false);
        hold(true);
      }
      return;
    }
    hold(false);
    bool slow = v < want - 1;
    bool fast = v > want + 4 && v > 2.5f;
    setPedals(slow, fast);
  }

  void hold(bool on) {
    if (on == holding_) return;
    holding_ = on;
    if (rt::GameObject* o = find("Canvas/Drive/Brake"))
      if (auto* area = o->getComponent<rt::PressArea>()) on ? area->press() : area->releasePress();
  }

  static void setPedals(bool gas, bool brake) {
    rt::Input::setHeld("throttle", gas);
    rt::Input::setHeld("brake", brake);
  }

  void letGo() {
    setPedals(false, false);
    rt::Input::setAxis("steer", 0);
    hold(false);
  }
};
