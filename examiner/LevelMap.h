// What the examiner knows of a level: read once when it starts, from the scripts the scene holds
// (hidden ones too, since most route volumes wait switched off until the car gets there).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "examiner/Footprint.h"
#include "examiner/Rules.h"
#include "platform/core/engine.h"

class GameManager;
class gamePlayManager;
class stopSignCheck;
class yieldSignCheck;
class noLeftTurnSign;
class checkTrafficLight;
class UTurnManager;
class UTurnStart;
class UTurnEnd;
class StartRacing;
class carParking;
namespace rt {
class CarController;
class TrafficLightCycler;
}  // namespace rt

namespace exam {

enum class LinkKind { Checkpoint, TurnCheck, TurnTutorial, TurnPlain, StopApproach, LightApproach };

// One element of the route chain.
struct ChainLink {
  rt::Handle<rt::GameObject> volume;  // the object its script sits on
  rt::Handle<rt::GameObject> next;    // the object it switches on when passed
  LinkKind kind = LinkKind::Checkpoint;
  int order = -1;  // steps from the first live element; -1 when no live element leads to it
  rt::GameObject* tutorialPanel = nullptr;
};

struct AlertRole {
  rt::Handle<rt::GameObject> object;
  Rule rule;
  bool reward = false;
};

// A signalled junction's check plane and what the examiner can know of its lamps' timing.
struct LightPlane {
  rt::Handle<checkTrafficLight> check;
  rt::Handle<rt::TrafficLightCycler> cycler;  // empty unless exactly one cycler lights it
  std::vector<std::string> stepColours;       // the cycler's steps, by colour
  bool hasRed = false, hasGreen = false;
  int lamps = 0;  // lamp objects that write its colour; none: the scene's colour stays
};

struct UTurnGroup {
  rt::Handle<UTurnManager> manager;
  std::vector<rt::Handle<UTurnStart>> entries;
  std::vector<rt::Handle<UTurnEnd>> ends;
};

class LevelMap {
 public:
  // Reads the scene loaded now; `car` is the player's car.
  void read(rt::Engine& engine, rt::CarController* car);

  bool has(Rule rule) const;
  std::vector<Rule> rulesPresent() const;
  // The chain element on this object, or null.
  const ChainLink* linkOn(const rt::GameObject* volume) const;
  // The elements that passing `link` switches on.
  std::vector<const ChainLink*> following(const ChainLink& link) const;

  rt::Handle<GameManager> level;
  rt::Handle<gamePlayManager> conduct;
  rt::Handle<carParking> parking;  // on the player's car

  std::vector<ChainLink> chain;
  std::vector<rt::Handle<stopSignCheck>> stopLines;
  std::vector<rt::Handle<yieldSignCheck>> yields;
  std::vector<rt::Handle<noLeftTurnSign>> noLeftTurns;
  std::vector<LightPlane> lights;
  std::vector<UTurnGroup> uTurns;
  std::vector<rt::Handle<StartRacing>> races;
  std::vector<rt::Handle<rt::GameObject>> hurdles;    // tag "hurdle"
  std::vector<rt::Handle<rt::GameObject>> posts;      // tag "probe"
  std::vector<rt::Handle<rt::GameObject>> bays;       // tag "finish"
  std::vector<rt::Handle<rt::GameObject>> finishes;   // tag "LevelComplete"
  std::vector<rt::Handle<rt::GameObject>> fallOffs;   // levelFailed volumes
  std::vector<rt::Handle<rt::GameObject>> tutorials;  // the indicator tutorial panels
  std::vector<rt::Handle<rt::GameObject>> arrows;     // guidance arrows on the road
  std::vector<AlertRole> alerts;

 private:
  void readChain(rt::Engine& engine);
  void orderChain();
  void readLights(rt::Engine& engine);
  void readAlerts();
  void readArrows();
  void addAlert(const rt::Handle<rt::GameObject>& object, Rule rule, bool reward);

  // following()'s answers by link, as positions in the chain, while no object changes parents.
  struct Followers {
    bool known = false;
    std::vector<size_t> links;
  };
  mutable std::vector<Followers> followers_;
  mutable uint64_t followersHierarchy_ = 0;
  mutable const ChainLink* followersChain_ = nullptr;
};

}  // namespace exam
