/*
 * Checks game scenes by loading them into the engine and reading their objects through reflection,
 * so it needs no script's own header. A build list or a list of names is worked through scene by
 * scene: each one is loaded, inspected by a Checker, then run for three frames to collect logged
 * errors. Faults gather in the report's lacks and descriptive notes in its needs. Once every scene
 * is done, the car count of each level is compared with the showroom's catalogue. Loading a scene
 * also wipes the stored preferences.
 */
#include "levelcheck.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_data.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

namespace levelcheck {

// The switch has no default, so a compiler that warns about unhandled enum values can point here
// when a Kind is added.
const char* kindName(Kind k) {
  switch (k) {
    case Kind::Load:
      return "load";
    case Kind::Reference:
      return "reference";
    case Kind::Length:
      return "length";
    case Kind::Tag:
      return "tag";
    case Kind::LevelRoot:
      return "level root";
    case Kind::Chain:
      return "chain";
    case Kind::Volume:
      return "volume";
    case Kind::Log:
      return "log";
  }
  // Reached only when k holds a value that is none of the cases above.
  return "?";
}

namespace {

// ---- What the scripts need of the scene ------------------------------------------------------

// A field a script needs set; `when` names a bool field of the same script that must be true for
// the need to count (a stop-sign approach needs its icon only when a stop sign follows).
struct Need {
  const char* field;
  // Null means the field is needed in every case.
  const char* when = nullptr;
};

// cls is compared with the component's exact type name, so a renamed script must be renamed here
// too or its needs are no longer looked at.
struct ClassNeeds {
  const char* cls;
  std::vector<Need> needs;
};

// The references each script reaches for while a level runs (the ones the script sets itself
// at start, such as GameManager.car, are not here).
const std::vector<ClassNeeds>& needsTable() {
  // Built on the first call and kept. A field name that the script's type does not reflect is
  // skipped by references() without a finding, so names here must follow the scripts.
  static const std::vector<ClassNeeds> table = {
      {"GameManager",
       {{"carsStatsValue"},
        {"startPosition"},
        {"levelCompletePanel"},
        {"levelCompletedPanel"},
        {"levelFailedPanel1"},
        {"levelFailedPanel"},
        {"DriveCanvas"},
        {"checkPoint"},
        {"pausedialogue"},
        {"collisionText"},
        {"conf1"},
        {"conf2"},
        {"skyboxMat"},
        {"party"},
        {"fireworks"},
        {"CarCamera"}}},
      {"gamePlayManager", {{"signalFollowReward"}, {"signalBreakFine"}}},
      {"checkPoints", {{"thisObject"}}},
      {"leftTurnIndicator", {{"thisObject"}, {"tutorialPanel", "leftIndicatorTutorial"}}},
      {"stopSignHandler", {{"thisObject"}, {"stopSignIcon", "stopSign"}}},
      {"trafficLightHandling", {{"thisObject"}}},
      {"stopSignCheck",
       {{"stopSignIcon"}, {"signFollow"}, {"signNotFollow"}, {"noLeftSign", "noLeftTurn"}}},
      {"yieldSignCheck", {{"yieldSignIcon"}, {"signFollow"}, {"signNotFollow"}}},
      {"noLeftTurnSign", {{"signNotFollow"}}},
      {"trafficLightAlert", {{"trafficMode"}, {"plane"}}},
      {"trafficLightUIManager", {{"redLight"}, {"yellowLight"}, {"greenLight"}}},
      {"UTurnManager", {{"uTurnFollow"}, {"uTurnBreak"}}},
      {"UTurnStart", {{"_uTurnManager"}, {"sign"}}},
      {"UTurnEnd", {{"_uTurnManager"}}},
      {"StartRacing",
       {{"three"},
        {"Two"},
        {"One"},
        {"Go"},
        {"winPanel"},
        {"LossPanel"},
        {"FireParticle"},
        {"Controls"},
        {"Camera"},
        {"Player2"}}},
      {"noscontroller", {{"_driveCam"}, {"_gas"}, {"_img"}}},
      {"GearController", {{"gearBox"}, {"gearSlider"}}},
      {"carInOutManager", {{"objectFalse"}}},
      {"CompleteSound", {{"bgm"}, {"_clip"}}},
      {"FakeLoadingScene", {{"filBar"}, {"sceneName"}}},
      {"FakeLoadingSceneHome", {{"filBar"}, {"sceneName"}}},
      {"FakeLoadingSceneNext", {{"filBar"}}},
      {"FakeLoadingSceneRestart", {{"filBar"}}},
      {"FakeLoadingScreen", {{"filBar"}, {"Screen"}}},
      {"TrafficLightCycler", {{"steps"}}},
      {"RouteDriver", {{"waypoints"}}},
      {"SoundCall", {{"gameplay"}}},
  };
  return table;
}

// The route chain's scripts, with the fields naming their own volume and the next element.
struct ChainClass {
  const char* cls;
  const char* self;
  const char* next;
};
// Each row needs its self field in needsTable() as well: chain() says nothing about an empty one
// and leaves that finding to references().
constexpr ChainClass kChain[] = {
    {"checkPoints", "thisObject", "otherObject"},
    {"leftTurnIndicator", "thisObject", "nextObject"},
    {"stopSignHandler", "thisObject", "nextObject"},
    {"trafficLightHandling", "thisObject", "nextObject"},
};

// Scripts that only work on a trigger volume that the cars reach.
constexpr const char* kVolumeScripts[] = {
    "checkPoints",   "leftTurnIndicator", "stopSignHandler", "trafficLightHandling",
    "stopSignCheck", "yieldSignCheck",    "noLeftTurnSign",  "checkTrafficLight",
    "UTurnStart",    "UTurnEnd",          "levelFailed",     "ParticleTrigger",
    "StartRacing",
};

// A bit mask, not a layer index: seesCars() ANDs it with a collider's mask. levelController()
// replaces it when the first car's template gives a positive value.
constexpr int kDefaultCarLayers = 2;  // the layer the car templates put their colliders on

// "1 stop line", "2 stop lines".
std::string count(int n, const std::string& thing) {
  // Every number but 1 takes the plural, so 0 gives "0 cars"; thing must be a noun that only adds
  // an "s".
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// Numbers and bools are never empty, so a field holding 0 or false counts as set. An object value
// can still carry a null pointer, which is why it gets its own test after isNull().
bool isEmpty(const rt::Value& v) {
  if (v.isNull()) return true;
  if (v.isObject()) return v.asObject() == nullptr;
  if (v.isString()) return v.asString().empty();
  if (v.isList()) return v.asList().empty();
  return false;
}

// A field the type does not reflect reads as a null value, the same as an unset one. Callers that
// must tell the two apart ask type().field() first, as references() does.
rt::Value read(const rt::Component& c, std::string_view field) {
  const rt::FieldInfo* f = c.type().field(field);
  return f ? f->get(&c) : rt::Value();
}

// A missing or non-bool field reads as false, so a need that depends on it is not demanded.
bool readBool(const rt::Component& c, std::string_view field) {
  rt::Value v = read(c, field);
  return v.isBool() && v.asBool();
}

// Null covers three cases alike: no such field, a value that is not an object, and an empty
// reference.
rt::GameObject* readObject(const rt::Component& c, std::string_view field) {
  rt::Value v = read(c, field);
  return v.isObject() ? v.asObject() : nullptr;
}

// The level number in a scene's name ("T1_L" + n), or -1.
int levelNumber(std::string_view name) {
  constexpr std::string_view kPrefix = "T1_L";
  if (name.substr(0, kPrefix.size()) != kPrefix) return -1;
  name.remove_prefix(kPrefix.size());
  int n = -1;
  // The digits must run to the very end of the name: "T1_L12" gives 12, while "T1_L", "T1_L3b" and
  // a number too large for int give -1. The n >= 0 test turns away "T1_L-2", which from_chars
  // would accept.
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  return ec == std::errc() && end == name.data() + name.size() && n >= 0 ? n : -1;
}

// A template file's root, as written: its tag and the classes of its scripts.
struct TemplateRoot {
  // Stays false when the template has no data or no objects, which the caller reports as a missing
  // template.
  bool found = false;
  std::string tag;
  std::set<std::string> classes;
  int layers = -1;  // of its box collider, -1 without one
};

// Reads the template's data without spawning it, so checking the catalogue adds no cars to the
// scene under test.
TemplateRoot templateRoot(rt::Engine& engine, const std::string& name) {
  TemplateRoot t;
  auto data = engine.templateData(name);
  if (!data || !data->objects.isList() || data->objects.asList().empty()) return t;
  // The first entry of the object list is taken as the root; tags and scripts of later entries are
  // not looked at.
  const rt::Value& root = data->objects.asList().front();
  t.found = true;
  if (const rt::Value* tag = root.find("tag"); tag && tag->isString()) t.tag = tag->asString();
  if (const rt::Value* scripts = root.find("scripts"); scripts && scripts->isList())
    for (const rt::Value& s : scripts->asList()) {
      const rt::Value* cls = s.find("class");
      if (!cls || !cls->isString()) continue;
      t.classes.insert(cls->asString());
      if (cls->asString() == "BoxCollider") {
        const rt::Value* layers = s.find("layers");
        // A box collider that writes no numeric layers counts as layer mask 1. With several box
        // colliders on the root the last one decides.
        t.layers = layers && layers->isNumber() ? static_cast<int>(layers->asNumber()) : 1;
      }
    }
  return t;
}

// One inspection of the scene that is loaded now. It keeps plain pointers to the engine's objects,
// so it must be used up before the scene changes or frames run; checkLoaded() makes it as a
// temporary for that reason.
class Checker {
 public:
  Checker(rt::Engine& engine, SceneReport& report) : engine_(engine), r_(report) {
    // Objects with a negative scene index are left out of the list that the checks walk. Objects
    // that are switched off stay in, since chain() needs them.
    for (auto& o : engine.objects())
      if (o->scene() >= 0) objects_.push_back(o.get());
  }

  // The order matters in two places. levelController() sets carLayers_, which volumes() tests
  // against, and r_.cars, which summary() prints; chain() counts the volumes that summary()
  // reports.
  void run() {
    references();
    levelController();
    conduct();
    levelRoot();
    chain();
    volumes();
    race();
    bay();
    levelSelection();
    sceneSwitches();
    summary();
  }

 private:
  rt::Engine& engine_;
  SceneReport& r_;
  // Not owned: the engine holds the objects, and the pointers are good only while this scene stays
  // loaded.
  std::vector<rt::GameObject*> objects_;
  int carLayers_ = kDefaultCarLayers;
  int chainLength_ = 0;

  // Pass null for a finding about the scene as a whole; its path is then empty and print() leaves
  // the prefix out.
  void lack(Kind k, const rt::GameObject* o, std::string message) {
    r_.lacks.push_back({k, o ? o->path() : std::string(), std::move(message)});
  }

  // Calls f for every component whose type name is exactly cls, so a derived class does not match.
  // An object carrying the script twice is visited twice.
  template <class F>
  void each(const char* cls, F&& f) const {
    for (rt::GameObject* o : objects_)
      for (auto& c : o->components())
        if (c->type().name == cls) f(*o, *c);
  }

  // Same matching and order as each(), so front() is the first such script in the engine's object
  // order.
  std::vector<rt::Component*> all(const char* cls) const {
    std::vector<rt::Component*> out;
    each(cls, [&](rt::GameObject&, rt::Component& c) { out.push_back(&c); });
    return out;
  }

  // Goes through needsTable() first, then the lists whose entries must each be filled, then the
  // values that are set but may still be wrong. The later passes skip null or empty fields,
  // because the table pass has already reported them.
  void references() {
    for (const ClassNeeds& cn : needsTable())
      each(cn.cls, [&](rt::GameObject& o, rt::Component& c) {
        for (const Need& n : cn.needs) {
          if (n.when && !readBool(c, n.when)) continue;
          // An unknown field would read as null and look empty, so it is passed over here rather
          // than reported as a lack of the scene.
          if (!c.type().field(n.field)) continue;
          if (isEmpty(read(c, n.field)))
            lack(Kind::Reference, &o,
                 std::string(cn.cls) + "." + n.field + " is empty" +
                     (n.when ? std::string(" (needed because ") + n.when + " is set)" : ""));
        }
      });
    // Lists of references: every entry is used.
    auto entries = [&](const char* cls, const char* field) {
      each(cls, [&](rt::GameObject& o, rt::Component& c) {
        rt::Value v = read(c, field);
        // Both fields passed in below are also in needsTable(), so a missing or empty list already
        // has its finding and only the holes inside a filled one are left to find.
        if (!v.isList()) return;
        for (size_t i = 0; i < v.asList().size(); ++i)
          if (isEmpty(v.asList()[i]))
            lack(Kind::Reference, &o,
                 std::string(cls) + "." + field + "[" + std::to_string(i) + "] is empty");
      });
    };
    entries("RouteDriver", "waypoints");
    entries("carInOutManager", "objectFalse");
    each("TrafficLightCycler", [&](rt::GameObject& o, rt::Component& c) {
      rt::Value steps = read(c, "steps");
      if (!steps.isList()) return;
      for (size_t i = 0; i < steps.asList().size(); ++i) {
        // A step without a lamp entry and a step with an empty lamp give the same finding, under
        // the step's index.
        const rt::Value* lamp = steps.asList()[i].find("lamp");
        if (!lamp || isEmpty(*lamp))
          lack(Kind::Reference, &o,
               "TrafficLightCycler.steps[" + std::to_string(i) + "].lamp is empty");
      }
    });
    each("trafficLightAlert", [&](rt::GameObject& o, rt::Component& c) {
      rt::GameObject* plane = readObject(c, "plane");
      // An empty plane was reported from the table; here only a plane that is set but lacks the
      // script counts.
      if (plane && !hasScript(*plane, "checkTrafficLight"))
        lack(Kind::Reference, &o,
             "trafficLightAlert.plane \"" + plane->path() + "\" has no checkTrafficLight");
      rt::Value mode = read(c, "trafficMode");
      // The comparison is case-sensitive: "red" is reported just as an unknown word would be.
      if (mode.isString() && !mode.asString().empty() && mode.asString() != "Red" &&
          mode.asString() != "Yellow" && mode.asString() != "Green")
        lack(Kind::Reference, &o,
             "trafficLightAlert.trafficMode is \"" + mode.asString() +
                 "\"; the check plane knows only Red, Yellow and Green");
    });
  }

  // Looks at the object's own components only, not at its children, and matches the exact class
  // name.
  static bool hasScript(const rt::GameObject& o, std::string_view cls) {
    for (auto& c : o.components())
      if (c->type().name == cls) return true;
    return false;
  }

  // The controller's arrays: the scene's own level number picks the start point, the stored car
  // id picks a catalogue entry whose model must be a drivable car tagged "Player".
  void levelController() {
    auto controllers = all("GameManager");
    // One finding is enough however many there are; it names the second controller, and the checks
    // below go on with the first.
    if (controllers.size() > 1)
      lack(Kind::LevelRoot, &controllers[1]->gameObject(),
           "a second GameManager: a level scene holds exactly one");
    // Menus and other scenes without a controller have nothing to check here, and r_.cars keeps
    // the value the report came with.
    if (controllers.empty()) return;
    rt::Component& gm = *controllers.front();
    rt::GameObject* o = &gm.gameObject();
    int n = levelNumber(r_.scene);
    rt::Value starts = read(gm, "startPosition");
    // A field that is not a list counts as having 0 entries, so it fails the length test below
    // instead of being read.
    size_t count = starts.isList() ? starts.asList().size() : 0;
    if (n >= 0) {
      // The level number is the index, so the list must be one longer: T1_L4 with 4 entries has
      // indexes 0 to 3 and is reported as needing at least 5. Only this level's own entry is
      // tested for being empty.
      if (count <= static_cast<size_t>(n))
        lack(Kind::Length, o,
             "GameManager.startPosition has " + std::to_string(count) + " entries; this is level " +
                 std::to_string(n) + ", so it needs at least " + std::to_string(n + 1));
      else if (isEmpty(starts.asList()[static_cast<size_t>(n)]))
        lack(Kind::Reference, o,
             "GameManager.startPosition[" + std::to_string(n) + "] (this level's start) is empty");
    }
    rt::Value cars = read(gm, "carsStatsValue");
    // Recorded before the list is examined, because checkScenes() later compares this count with
    // the showroom's. Entries with an empty or missing model still count.
    r_.cars = cars.isList() ? static_cast<int>(cars.asList().size()) : 0;
    if (!cars.isList()) return;
    for (size_t i = 0; i < cars.asList().size(); ++i) {
      const rt::Value* model = cars.asList()[i].find("CarModel");
      std::string name = model && model->isString() ? model->asString() : "";
      std::string at = "GameManager.carsStatsValue[" + std::to_string(i) + "].CarModel";
      if (name.empty()) {
        lack(Kind::Reference, o, at + " is empty");
        // Without a name there is no template to read, so the remaining tests would only repeat
        // the same finding.
        continue;
      }
      TemplateRoot t = templateRoot(engine_, name);
      if (!t.found) {
        lack(Kind::Reference, o, at + " names the template \"" + name + "\", which is missing");
        continue;
      }
      if (t.tag != "Player")
        lack(Kind::Tag, o,
             at + " \"" + name + "\" is tagged \"" + t.tag +
                 "\"; the player's car must carry \"Player\"");
      // The scripts must sit on the template's root: one carried by a child object does not count
      // here.
      for (const char* cls : {"CarController", "PlayerDetection", "carParking"})
        if (!t.classes.count(cls))
          lack(Kind::Reference, o, at + " \"" + name + "\" has no " + cls + " on its root");
      // Only car 0 sets the mask that volumes() uses. If its template is missing or has no box
      // collider, kDefaultCarLayers stays in force; the layers of the other cars are not compared
      // with it.
      if (i == 0 && t.layers > 0) carLayers_ = t.layers;
    }
  }

  void conduct() {
    auto managers = all("gamePlayManager");
    if (managers.empty()) {
      // Reported only next to a GameManager, so menus may do without a gamePlayManager.
      if (!all("GameManager").empty())
        lack(Kind::Reference, nullptr,
             "a level scene without a gamePlayManager: no seat belt, indicator or signal");
      return;
    }
    rt::Component& gp = *managers.front();
    rt::GameObject* o = &gp.gameObject();
    rt::Value alerts = read(gp, "_rewardAlerts");
    for (const char* list : {"seatBelt", "indicators"}) {
      const rt::Value* v = alerts.find(list);
      size_t have = v && v->isList() ? v->asList().size() : 0;
      // Index 0 is the reward and index 1 the fine, so a single entry is already too short.
      // Entries past the second are not checked.
      if (have < 2) {
        lack(Kind::Length, o,
             std::string("gamePlayManager._rewardAlerts.") + list + " has " + std::to_string(have) +
                 " entries; it needs 2 (the reward, then the fine)");
        continue;
      }
      for (size_t i = 0; i < 2; ++i)
        if (isEmpty(v->asList()[i]))
          lack(Kind::Reference, o,
               std::string("gamePlayManager._rewardAlerts.") + list + "[" + std::to_string(i) +
                   "] is empty");
    }
    // The signal display is needed only when something in the scene checks signals, so this need
    // depends on another script and cannot stand in needsTable().
    if (!all("checkTrafficLight").empty() && isEmpty(read(gp, "trafficLightUI")))
      lack(Kind::Reference, o,
           "gamePlayManager.trafficLightUI is empty, and the scene has traffic lights");
  }

  void levelRoot() {
    auto roots = all("LevelObj");
    if (roots.size() > 1) {
      std::string paths;
      // Lists every root in the message, though the finding itself is attached to the second one.
      for (rt::Component* c : roots) paths += (paths.empty() ? "" : ", ") + c->gameObject().path();
      lack(Kind::LevelRoot, &roots[1]->gameObject(),
           std::to_string(roots.size()) + " objects carry LevelObj (" + paths +
               "); a level has one root");
    }
    // Null stands for the scene as a whole, as there is no object to name.
    if (roots.empty() && !all("GameManager").empty())
      lack(Kind::LevelRoot, nullptr, "a level scene without a LevelObj root");
  }

  // One chain script on one object; an object carrying two chain scripts yields two elements.
  struct Element {
    rt::GameObject* object;
    rt::Component* script;
    const ChainClass* cls;
  };

  // The row pointers lead into kChain, which lives for the whole run, so elements may be copied
  // freely.
  std::vector<Element> elements() const {
    std::vector<Element> out;
    for (rt::GameObject* o : objects_)
      for (auto& c : o->components())
        for (const ChainClass& k : kChain)
          if (c->type().name == k.cls) out.push_back({o, c.get(), &k});
    return out;
  }

  // A route starts with one volume switched on, and each volume names the one to switch on next.
  // With A on and pointing to B, and B off and pointing to C, reached holds B and C and the only
  // head is A, so nothing is reported. If A pointed to nothing, B would be reported as never
  // switched on.
  void chain() {
    std::vector<Element> els = elements();
    chainLength_ = static_cast<int>(els.size());
    std::set<const rt::GameObject*> reached;
    for (const Element& e : els)
      if (rt::GameObject* next = readObject(*e.script, e.cls->next)) reached.insert(next);
    // These point into els, so els must not grow or be reordered once this is being filled.
    std::vector<const Element*> heads;
    for (const Element& e : els) {
      if (e.object->live()) heads.push_back(&e);
      rt::GameObject* self = readObject(*e.script, e.cls->self);
      // An empty self field is left to references(). One that names another object matters because
      // the volume would then not be the thing that gets switched off.
      if (self && self != e.object)
        lack(Kind::Chain, e.object,
             std::string(e.cls->cls) + "." + e.cls->self + " is \"" + self->path() +
                 "\", not its own volume: it stays on and fires on every pass");
      if (!e.object->live() && !reached.count(e.object))
        lack(Kind::Chain, e.object,
             std::string(e.cls->cls) +
                 " starts switched off and no route volume switches it on: the route never "
                 "reaches it");
    }
    // A scene without any route volumes is not a finding; only a route that has volumes but no
    // start is.
    if (!els.empty() && heads.empty())
      lack(Kind::Chain, nullptr,
           "the route has " + std::to_string(els.size()) +
               " volumes and none is switched on at the start");
    // Names the first two heads only, even when more are on.
    if (heads.size() > 1)
      lack(Kind::Chain, heads[1]->object,
           "route volumes \"" + heads[0]->object->path() + "\" and \"" + heads[1]->object->path() +
               "\" are both on at the start; only the next volume of a route may be");
    // A bay that starts hidden must be shown by the route.
    for (rt::GameObject* o : objects_)
      if (o->compareTag("finish") && !o->live() && !reached.count(o))
        lack(Kind::Chain, o,
             "the bay's \"finish\" volume starts hidden and no route volume shows it");
  }

  // A collider is known by having both an isTrigger and a mask field, not by its class, so
  // differing collider shapes all count. With carLayers_ at 2, a mask of 6 passes (6 & 2 = 2) and
  // a mask of 1 does not (1 & 2 = 0).
  bool seesCars(const rt::GameObject& o) const {
    for (auto& c : o.components()) {
      if (!c->type().field("isTrigger") || !c->type().field("mask")) continue;
      rt::Value trig = read(*c, "isTrigger"), mask = read(*c, "mask");
      // The parentheses are needed: != binds tighter than & in C++.
      if (trig.isBool() && trig.asBool() && mask.isNumber() &&
          (static_cast<int>(mask.asNumber()) & carLayers_) != 0)
        return true;
    }
    return false;
  }

  // Must come after levelController(), which may change carLayers_. An object holding two of the
  // listed scripts gets a finding for each, since each needs the trigger.
  void volumes() {
    for (const char* cls : kVolumeScripts)
      each(cls, [&](rt::GameObject& o, rt::Component&) {
        if (!seesCars(o))
          lack(Kind::Volume, &o,
               std::string(cls) + " has no trigger collider that the cars' layer reaches");
      });
    for (rt::GameObject* o : objects_)
      if (o->compareTag("finish") && !seesCars(*o))
        lack(Kind::Volume, o, "the \"finish\" volume has no trigger that the cars' layer reaches");
  }

  void race() {
    each("StartRacing", [&](rt::GameObject& o, rt::Component& c) {
      rt::GameObject* rival = readObject(c, "Player2");
      // An empty Player2 was already reported by references(), and the tests below need the
      // object.
      if (!rival) return;
      if (!rival->compareTag("Player1"))
        lack(Kind::Tag, rival,
             "the race's opponent (StartRacing.Player2 of \"" + o.path() + "\") is tagged \"" +
                 rival->tag() + "\"; the finish line knows it by \"Player1\"");
      // Only the opponent's own components are searched; a CarController on a child is not found.
      rt::Component* car = nullptr;
      for (auto& k : rival->components())
        if (k->type().name == "CarController") car = k.get();
      if (!car) {
        lack(Kind::Reference, rival, "the race's opponent has no CarController");
        // Stops at the first thing that leaves no car to examine, so a missing RouteDriver is
        // reported only once the CarController is there.
        return;
      }
      if (readBool(*car, "playerControlled"))
        lack(Kind::Reference, rival,
             "the race's opponent has CarController.playerControlled set: the player's input "
             "would drive it");
      if (!hasScript(*rival, "RouteDriver"))
        lack(Kind::Reference, rival, "the race's opponent has no RouteDriver: nothing drives it");
    });
  }

  // A level that is not a race ends in a bay: a "finish" volume with "probe" posts around it.
  void bay() {
    // Scenes without a level controller have no ending to check, and a race ends at its line
    // instead.
    if (all("GameManager").empty() || !all("StartRacing").empty()) return;
    int finishes = 0, probes = 0;
    for (rt::GameObject* o : objects_) {
      finishes += o->compareTag("finish");
      probes += o->compareTag("probe");
    }
    // Missing posts are reported only when there is a bay, so an absent bay gives one finding and
    // not two.
    if (finishes == 0)
      lack(Kind::Tag, nullptr,
           "no object is tagged \"finish\": the level has no bay to end in (and no race line)");
    else if (probes == 0)
      lack(Kind::Tag, nullptr, "the bay has no posts: no object is tagged \"probe\"");
  }

  // The level selection indexes its buttons by level number: it must cover every level scene
  // of the build list, and every level it offers must have a scene.
  void levelSelection() {
    int levels = 0;
    // Takes the highest level number plus one, not the number of level scenes: a list with only
    // T1_L0 and T1_L5 gives 6, because the buttons are indexed by level number.
    for (const std::string& s : engine_.buildList())
      if (levelNumber(s) >= 0) levels = std::max(levels, levelNumber(s) + 1);
    each("LevelManager", [&](rt::GameObject& o, rt::Component& c) {
      for (const char* field : {"levels", "LevelBtn"}) {
        rt::Value v = read(c, field);
        int have = v.isList() ? static_cast<int>(v.asList().size()) : 0;
        if (have < levels)
          lack(Kind::Length, &o,
               std::string("LevelManager.") + field + " has " + std::to_string(have) +
                   " entries; the build list has levels 0 to " + std::to_string(levels - 1));
        // The search for levels without a scene runs for the levels list alone; running it for
        // LevelBtn too would repeat the same warning.
        if (std::string(field) != "levels") continue;
        std::vector<int> missing;
        for (int n = 0; n < have; ++n) {
          const auto& list = engine_.buildList();
          if (std::find(list.begin(), list.end(), "T1_L" + std::to_string(n)) == list.end())
            missing.push_back(n);
        }
        if (missing.empty()) continue;
        // Gives the first and the last gap, so the range may include levels that do have a scene:
        // with 3, 5 and 7 missing it reads "T1_L3 to T1_L7", while the number beside it says 3.
        std::string which = "T1_L" + std::to_string(missing.front());
        if (missing.size() > 1) which += " to T1_L" + std::to_string(missing.back());
        // Reported, not counted as lacking: the selection is meant to offer more levels than the
        // town has yet (they open one by one, and a level that has no scene only logs an error
        // when started), so a designer sees the gap without the shipped game failing its check.
        r_.needs.push_back("(warning) " + o.path() + ": LevelManager.levels offers " +
                           std::to_string(have) + " levels; " + std::to_string(missing.size()) +
                           " of them have no scene in the build list (" + which + ")");
      }
    });
  }

  // The loading screens switch to scenes by name: each must be in the build list. The next-level
  // screen loads the level after this one.
  void sceneSwitches() {
    const auto& list = engine_.buildList();
    auto listed = [&](const std::string& s) {
      return std::find(list.begin(), list.end(), s) != list.end();
    };
    for (const char* cls : {"FakeLoadingScene", "FakeLoadingSceneHome"})
      each(cls, [&](rt::GameObject& o, rt::Component& c) {
        rt::Value v = read(c, "sceneName");
        // An empty name is left to references(), which has it in its table.
        if (v.isString() && !v.asString().empty() && !listed(v.asString()))
          lack(Kind::Reference, &o,
               std::string(cls) + ".sceneName \"" + v.asString() + "\" is not in the build list");
      });
    int n = levelNumber(r_.scene);
    if (n < 0) return;
    // On T1_L4 the next-level screen needs T1_L5 in the build list. Carrying that screen in the
    // last listed level is therefore reported.
    std::string next = "T1_L" + std::to_string(n + 1);
    each("FakeLoadingSceneNext", [&](rt::GameObject& o, rt::Component&) {
      if (!listed(next))
        lack(Kind::Reference, &o,
             "FakeLoadingSceneNext would load \"" + next +
                 "\" after this level, and the build list has no such scene");
    });
  }

  // Adds only to the needs, so it never turns a passing scene into a failing one.
  void summary() {
    if (all("GameManager").empty()) {
      std::set<std::string> classes;
      for (rt::GameObject* o : objects_)
        for (auto& c : o->components())
          if (c->type().registered && c->type().isComponent) classes.insert(c->type().name);
      r_.needs.push_back("no level controller; " +
                         count(static_cast<int>(objects_.size()), "object") + ", " +
                         count(static_cast<int>(classes.size()), "kind") + " of script");
      return;
    }
    int n = levelNumber(r_.scene);
    r_.needs.push_back(n >= 0 ? "level " + std::to_string(n) + ", its start point and " +
                                    count(std::max(r_.cars, 0), "car")
                              : "a level controller outside the T1_L levels");
    std::map<std::string, int> rules;
    // A class read from rules further down must be in this list; otherwise the map's operator[]
    // would quietly insert it with a count of 0.
    for (const char* cls : {"stopSignCheck", "yieldSignCheck", "checkTrafficLight",
                            "noLeftTurnSign", "UTurnManager", "levelFailed"})
      rules[cls] = static_cast<int>(all(cls).size());
    int hurdles = 0, probes = 0;
    for (rt::GameObject* o : objects_) {
      hurdles += o->compareTag("hurdle");
      probes += o->compareTag("probe");
    }
    r_.needs.push_back("a route of " + count(chainLength_, "volume") + "; " +
                       count(rules["stopSignCheck"], "stop line") + ", " +
                       count(rules["yieldSignCheck"], "yield") + ", " +
                       count(rules["checkTrafficLight"], "signal") + ", " +
                       count(rules["noLeftTurnSign"], "no-left turn") + ", " +
                       count(rules["UTurnManager"], "U-turn place") + ", " +
                       count(hurdles, "hurdle") + ", " +
                       count(rules["levelFailed"], "fall-off zone"));
    if (!all("StartRacing").empty())
      r_.needs.push_back("ends at a race line against an opponent tagged \"Player1\"");
    else
      r_.needs.push_back("ends in a bay (\"finish\") with " + count(probes, "post") +
                         " (\"probe\")");
  }
};

// Loads, checks, and runs the first frames to catch what the scripts report as they start.
SceneReport checkLoaded(rt::Engine& engine, SceneReport report, const std::function<bool()>& load) {
  // Must be created before load() runs, so that errors logged while loading are captured as well.
  rt::LogCapture logs;
  // Each scene starts from empty preferences and normal time, so its result does not depend on
  // which scene was checked before. The preferences saved earlier are gone afterwards.
  rt::Prefs::deleteAll();
  rt::Time::setTimeScale(1);
  if (!load()) {
    std::string why;
    for (const rt::LogLine& l : logs.lines())
      if (l.level == rt::LogLevel::Error) why = l.text;
    report.lacks.push_back({Kind::Load, "", "the scene does not load: " + why});
    return report;
  }
  // Runs before the first frame, so the checks see the scene before the scripts' frame work can
  // fill fields or switch objects.
  Checker(engine, report).run();
  // Three frames at 60 per second, a twentieth of a second of game time.
  for (int i = 0; i < 3; ++i) engine.runFrame(1.0 / 60);
  // The capture covers loading too, so an error logged by a load that still succeeded becomes a
  // finding here.
  for (const rt::LogLine& l : logs.lines())
    if (l.level == rt::LogLevel::Error) report.lacks.push_back({Kind::Log, "", l.text});
  return report;
}

}  // namespace

SceneReport checkScene(rt::Engine& engine, const std::string& name) {
  SceneReport r;
  r.scene = name;
  r.file = engine.scenePath(name);
  return checkLoaded(engine, r, [&] { return engine.loadSceneNow(name); });
}

SceneReport checkSceneFile(rt::Engine& engine, const std::filesystem::path& file) {
  SceneReport r;
  // The file name without its extension serves as the scene name, so a file called T1_L3.json gets
  // the same level-number checks as the listed scene T1_L3.
  r.scene = file.stem().string();
  r.file = file;
  return checkLoaded(engine, r, [&] { return engine.loadSceneFile(file); });
}

std::vector<SceneReport> checkBuildList(rt::Engine& engine) {
  // An empty list must not pass as a clean run with no reports, so it yields one failing report of
  // its own below.
  if (!engine.buildList().empty()) return checkScenes(engine, engine.buildList());
  SceneReport r;
  r.scene = "(build list)";
  r.file = engine.assetDir() / "scenes" / "build.json";
  r.lacks.push_back({Kind::Load, "", "the build list is empty or missing"});
  return {r};
}

// Works in two passes, because the showroom may come after the levels in the list: first every
// scene is checked, then the car counts are compared. Only scenes in this call take part, so
// without a showroom among them nothing is compared.
std::vector<SceneReport> checkScenes(rt::Engine& engine, const std::vector<std::string>& scenes) {
  std::vector<SceneReport> out;
  // -1 means no showroom catalogue was found, which differs from a showroom with an empty list, 0.
  int catalogue = -1;
  std::string showroom;
  const rt::TypeInfo* showroomType = rt::Registry::find("CarsManager");
  for (const std::string& name : scenes) {
    std::filesystem::path p(name);
    // An entry ending in ".json" is opened as a file path; anything else is looked up as a scene
    // name.
    out.push_back(p.extension() == ".json" ? checkSceneFile(engine, p) : checkScene(engine, name));
    if (!showroomType) continue;
    // Has to happen before the next scene is loaded, while this one's objects are still there. If
    // several scenes hold a CarsManager, the last one with a list sets the catalogue.
    if (auto* cars = engine.findFirst(*showroomType, true)) {
      rt::Value v = read(*cars, "carsStatsValue");
      if (v.isList()) {
        catalogue = static_cast<int>(v.asList().size());
        showroom = out.back().scene;
      }
    }
  }
  // The showroom sells cars by id; every level must be able to spawn each of them.
  if (catalogue >= 0)
    for (SceneReport& r : out)
      if (r.cars >= 0 && r.cars < catalogue)
        r.lacks.push_back({Kind::Length, "GameManager",
                           "GameManager.carsStatsValue has " + std::to_string(r.cars) +
                               " cars; the showroom in \"" + showroom + "\" sells " +
                               std::to_string(catalogue)});
  return out;
}

// The verdict depends on the lacks alone: a report whose needs contain a "(warning)" line still
// prints "ok".
void print(std::ostream& out, const SceneReport& r) {
  out << r.scene << " (" << r.file.string() << "): " << (r.lacks.empty() ? "ok" : "lacking")
      << "\n";
  for (const std::string& n : r.needs) out << "  needs " << n << "\n";
  for (const Finding& f : r.lacks)
    out << "  lacks [" << kindName(f.kind) << "] " << (f.object.empty() ? "" : f.object + ": ")
        << f.message << "\n";
}

}  // namespace levelcheck
