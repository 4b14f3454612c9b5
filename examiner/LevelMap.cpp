/*
 * Builds the examiner's picture of a loaded scene and answers which rules can be examined in it.
 * read() starts from an empty map, gathers scripts and tagged objects, and links the route
 * elements into a chain whose order is counted outwards from the live ones. Later passes reuse
 * what earlier ones stored: alerts come from the collected signs and U-turn groups, arrows from
 * the chain's checkpoints. After that, has() and rulesPresent() work from the stored lists alone,
 * while following() searches the chain and keeps its answers until the object hierarchy changes.
 */
#include "examiner/LevelMap.h"

#include <algorithm>
#include <deque>

#include "level/GameManager.h"
#include "level/StartRacing.h"
#include "level/carParking.h"
#include "level/gamePlayManager.h"
#include "level/levelFailed.h"
#include "platform/traffic/traffic_lights.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/vehicle.h"
#include "rules/UTurnEnd.h"
#include "rules/UTurnManager.h"
#include "rules/UTurnStart.h"
#include "rules/checkPoints.h"
#include "rules/checkTrafficLight.h"
#include "rules/leftTurnIndicator.h"
#include "rules/noLeftTurnSign.h"
#include "rules/stopSignCheck.h"
#include "rules/stopSignHandler.h"
#include "rules/trafficLightAlert.h"
#include "rules/trafficLightHandling.h"
#include "rules/yieldSignCheck.h"

namespace exam {

namespace {

template <class T>
std::vector<T*> everything(rt::Engine& engine) {
  return engine.findAll<T>(/*includeHidden=*/true);
}

}  // namespace

// Assigning a fresh map first drops the previous scene's handles, links and cached followers, so
// calling this again does not add to old lists. Without a car, parking stays empty and
// has(Rule::Posts) is false.
void LevelMap::read(rt::Engine& engine, rt::CarController* car) {
  *this = LevelMap{};
  level = engine.findFirst<GameManager>(true);
  conduct = engine.findFirst<gamePlayManager>(true);
  if (car) parking = car->gameObject().getComponent<carParking>();

  readChain(engine);
  for (auto* s : everything<stopSignCheck>(engine)) stopLines.emplace_back(s);
  for (auto* s : everything<yieldSignCheck>(engine)) yields.emplace_back(s);
  for (auto* s : everything<noLeftTurnSign>(engine)) noLeftTurns.emplace_back(s);
  for (auto* s : everything<StartRacing>(engine)) races.emplace_back(s);
  for (auto* s : everything<levelFailed>(engine)) fallOffs.emplace_back(&s->gameObject());
  readLights(engine);

  // All groups must exist before entries and ends are handed out, since groupOf returns a pointer
  // into uTurns that further growth could invalidate. An entry or end whose manager has no group
  // is left out.
  for (auto* m : everything<UTurnManager>(engine)) uTurns.push_back(UTurnGroup{m, {}, {}});
  auto groupOf = [&](UTurnManager* m) -> UTurnGroup* {
    for (auto& g : uTurns)
      if (g.manager.get() == m) return &g;
    return nullptr;
  };
  for (auto* s : everything<UTurnStart>(engine))
    if (UTurnGroup* g = groupOf(s->_uTurnManager.get())) g->entries.emplace_back(s);
  for (auto* e : everything<UTurnEnd>(engine))
    if (UTurnGroup* g = groupOf(e->_uTurnManager.get())) g->ends.emplace_back(e);

  for (const auto& o : engine.objects()) {
    // The car's own object is kept out of the tagged lists, whatever its tag. With no car the
    // comparison is with null and no object is left out.
    if (o.get() == (car ? &car->gameObject() : nullptr)) continue;
    if (o->compareTag("hurdle")) hurdles.emplace_back(o.get());
    if (o->compareTag("probe")) posts.emplace_back(o.get());
    if (o->compareTag("finish")) bays.emplace_back(o.get());
    if (o->compareTag("LevelComplete")) finishes.emplace_back(o.get());
  }
  // These two come last: readAlerts walks stopLines, yields, noLeftTurns and uTurns, and
  // readArrows walks the chain, so all of them must be filled by now.
  readAlerts();
  readArrows();
}

// The arrows the checkpoints swap: each listed object, or each of its children when it groups
// several. Hints on the screen swapped the same way are no place on the road.
void LevelMap::readArrows() {
  // Looks at the object itself and then each ancestor, so an arrow nested deep in a canvas is
  // recognised too.
  auto onScreen = [](const rt::GameObject* o) {
    for (; o; o = o->parent())
      if (o->getComponent<rt::Canvas>() || o->getComponent<rt::RectLayout>()) return true;
    return false;
  };
  // Several checkpoints may list the same arrow, as new for one and old for the next; it is stored
  // once.
  auto add = [&](const rt::GameObject* o) {
    for (const auto& a : arrows)
      if (a.get() == o) return;
    arrows.emplace_back(const_cast<rt::GameObject*>(o));
  };
  // Only one level is opened: a group with three children adds those three and not itself, while a
  // childless object is added as the arrow.
  auto addSet = [&](const rt::Handle<rt::GameObject>& set) {
    const rt::GameObject* o = set.get();
    if (!o || onScreen(o)) return;
    if (o->childCount() == 0) add(o);
    for (const rt::GameObject* child : o->children()) add(child);
  };
  for (const auto& link : chain) {
    auto* c = link.volume ? link.volume->getComponent<checkPoints>() : nullptr;
    if (!c) continue;
    for (const auto& a : c->oldArrows) addSet(a);
    for (const auto& a : c->newArrows) addSet(a);
  }
}

void LevelMap::readChain(rt::Engine& engine) {
  // An element without a next object still joins the chain; following() gives nothing for it,
  // which ends the route there.
  auto add = [&](rt::Component* script, const rt::Handle<rt::GameObject>& next, LinkKind kind) {
    ChainLink link;
    link.volume = &script->gameObject();
    link.next = next;
    link.kind = kind;
    chain.push_back(link);
  };
  // Elements a designer switched to ignore the car never move the chain on: not part of it.
  for (auto* c : everything<checkPoints>(engine))
    if (!c->completed) add(c, c->otherObject, LinkKind::Checkpoint);
  for (auto* t : everything<leftTurnIndicator>(engine)) {
    if (t->final) continue;
    // The tutorial flag wins over the check flag. An element with both becomes TurnTutorial, and
    // so does not count as the judged turn has(Rule::Indicator) looks for.
    LinkKind kind = t->leftIndicatorTutorial ? LinkKind::TurnTutorial
                    : t->leftIndicatorCheck  ? LinkKind::TurnCheck
                                             : LinkKind::TurnPlain;
    add(t, t->nextObject, kind);
    if (kind == LinkKind::TurnTutorial) {
      // chain.back() is the link add() has just pushed, so this must stay directly after that
      // call.
      chain.back().tutorialPanel = t->tutorialPanel.get();
      if (t->tutorialPanel) tutorials.push_back(t->tutorialPanel);
    }
  }
  for (auto* s : everything<stopSignHandler>(engine))
    if (!s->completed) add(s, s->nextObject, LinkKind::StopApproach);
  for (auto* l : everything<trafficLightHandling>(engine))
    if (!l->completed) add(l, l->nextObject, LinkKind::LightApproach);
  // Ordering keeps pointers into chain, so it has to wait until the last link is in.
  orderChain();
}

// Breadth-first search from every live link at once, so order is the distance to the nearest live
// one. If only A is live in A, B, C, they get 0, 1, 2; if B is live as well, they get 0, 0, 1.
void LevelMap::orderChain() {
  std::deque<ChainLink*> open;
  for (auto& link : chain)
    if (link.volume && link.volume->live()) {
      link.order = 0;
      open.push_back(&link);
    }
  while (!open.empty()) {
    ChainLink* at = open.front();
    open.pop_front();
    for (const ChainLink* f : following(*at)) {
      auto* next = const_cast<ChainLink*>(f);
      // A link already numbered was reached by a path at least as short. Skipping it also ends the
      // search when the chain loops.
      if (next->order >= 0) continue;
      next->order = at->order + 1;
      open.push_back(next);
    }
  }
}

// The examiner asks this of the links ahead of the car on every step. Which volumes lie under
// which object changes only when an object changes parents, so the search over the chain is kept
// until then; a volume or a next object gone since is looked at on every call, as the search does.
std::vector<const ChainLink*> LevelMap::following(const ChainLink& link) const {
  std::vector<const ChainLink*> out;
  const rt::GameObject* next = link.next.get();
  if (!next) return out;
  // The cache is indexed by position, so it serves only links stored in this chain. A link held
  // elsewhere, such as a copy, gets a plain search.
  const bool inChain =
      !chain.empty() && &link >= chain.data() && &link < chain.data() + chain.size();
  if (!inChain) {
    for (const auto& other : chain)
      if (&other != &link && other.volume && other.volume->isWithin(next)) out.push_back(&other);
    return out;
  }
  // Besides a changed hierarchy, a chain at another address or of another length makes the
  // positions stale, as in a copied map.
  if (followersHierarchy_ != rt::GameObject::hierarchyVersion() ||
      followersChain_ != chain.data() || followers_.size() != chain.size()) {
    followers_.assign(chain.size(), Followers{});
    followersHierarchy_ = rt::GameObject::hierarchyVersion();
    followersChain_ = chain.data();
  }
  Followers& known = followers_[static_cast<size_t>(&link - chain.data())];
  if (!known.known) {
    for (size_t i = 0; i < chain.size(); ++i) {
      const ChainLink& other = chain[i];
      if (&other != &link && other.volume && other.volume->isWithin(next)) known.links.push_back(i);
    }
    known.known = true;
  }
  // Positions were stored in ascending order, so the result comes in chain order, as from the
  // plain search. The planner follows the first one.
  for (size_t i : known.links)
    if (chain[i].volume) out.push_back(&chain[i]);
  return out;
}

// If an object carries several route scripts, the first read wins: checkpoints, then turns, stop
// approaches and light approaches.
const ChainLink* LevelMap::linkOn(const rt::GameObject* volume) const {
  for (const auto& link : chain)
    if (link.volume.get() == volume) return &link;
  return nullptr;
}

void LevelMap::readLights(rt::Engine& engine) {
  auto lamps = everything<trafficLightAlert>(engine);
  auto cyclers = everything<rt::TrafficLightCycler>(engine);
  for (auto* check : everything<checkTrafficLight>(engine)) {
    LightPlane plane;
    plane.check = check;
    std::vector<rt::GameObject*> own;
    for (auto* lamp : lamps) {
      // A lamp belongs to the plane it names. Its object is remembered in own to find the cyclers
      // that switch it.
      if (lamp->plane.get() != &check->gameObject()) continue;
      own.push_back(&lamp->gameObject());
      ++plane.lamps;
      if (lamp->trafficMode == checkTrafficLight::kRed) plane.hasRed = true;
      if (lamp->trafficMode == checkTrafficLight::kGreen) plane.hasGreen = true;
    }
    // A light whose colour was set in the scene and that no lamp changes still judges.
    if (own.empty()) {
      plane.hasRed = check->trafficMode == checkTrafficLight::kRed;
      plane.hasGreen = check->trafficMode == checkTrafficLight::kGreen;
    }
    rt::TrafficLightCycler* only = nullptr;
    int count = 0;
    for (auto* cycler : cyclers) {
      bool lightsThis = std::any_of(cycler->steps.begin(), cycler->steps.end(), [&](auto& step) {
        return std::find(own.begin(), own.end(), step.lamp.get()) != own.end();
      });
      if (lightsThis) {
        only = cycler;
        ++count;
      }
    }
    // With two or more cyclers on these lamps no single step list tells the timing, so cycler and
    // stepColours stay empty.
    if (count == 1) {
      plane.cycler = only;
      for (auto& step : only->steps) {
        auto* alert = step.lamp ? step.lamp->getComponent<trafficLightAlert>() : nullptr;
        // One entry is pushed per step, keeping indices equal to the cycler's. A step lighting
        // another plane's lamp gives an empty string: red, green, then a foreign lamp becomes
        // {red, green, ""}, and Planner::remaining counts that third step as green lasting on.
        plane.stepColours.push_back(alert && alert->plane.get() == &check->gameObject()
                                        ? alert->trafficMode
                                        : std::string());
      }
    }
    lights.push_back(std::move(plane));
  }
}

void LevelMap::addAlert(const rt::Handle<rt::GameObject>& object, Rule rule, bool reward) {
  if (!object) return;
  // The first role given to an object stays, so the call order in readAlerts decides which rule a
  // shared alert stands for.
  for (const auto& a : alerts)
    if (a.object.get() == object.get()) return;
  alerts.push_back(AlertRole{object, rule, reward});
}

void LevelMap::readAlerts() {
  if (gamePlayManager* c = conduct.get()) {
    const auto& belt = c->_rewardAlerts.seatBelt;
    const auto& turn = c->_rewardAlerts.indicators;
    // In both lists, entry 0 is the reward and entry 1 the fine; shorter lists simply give fewer
    // alerts.
    if (belt.size() > 0) addAlert(belt[0], Rule::SeatBelt, true);
    if (belt.size() > 1) addAlert(belt[1], Rule::SeatBelt, false);
    if (turn.size() > 0) addAlert(turn[0], Rule::Indicator, true);
    if (turn.size() > 1) addAlert(turn[1], Rule::Indicator, false);
    addAlert(c->signalFollowReward, Rule::RedLight, true);
    addAlert(c->signalBreakFine, Rule::RedLight, false);
  }
  for (auto& s : stopLines) {
    addAlert(s->signFollow, Rule::Stop, true);
    addAlert(s->signNotFollow, Rule::Stop, false);
  }
  for (auto& y : yields) {
    addAlert(y->signFollow, Rule::Yield, true);
    addAlert(y->signNotFollow, Rule::Yield, false);
  }
  for (auto& n : noLeftTurns) addAlert(n->signNotFollow, Rule::NoLeftTurn, false);
  for (auto& g : uTurns) {
    addAlert(g.manager->uTurnFollow, Rule::UTurn, true);
    addAlert(g.manager->uTurnBreak, Rule::UTurn, false);
  }
}

// A rule counts as present only if the scene can both judge it and show its fine. Stop, Yield and
// NoLeftTurn ask the signs directly instead of alerts, so a fine object shared with another rule
// still counts.
bool LevelMap::has(Rule rule) const {
  auto fineFor = [&](Rule r) {
    return std::any_of(alerts.begin(), alerts.end(),
                       [&](const AlertRole& a) { return a.rule == r && !a.reward; });
  };
  switch (rule) {
    case Rule::SeatBelt:
      return fineFor(rule);
    case Rule::Indicator:
      // An order of -1 means no live element leads to this turn, so the car would not be judged
      // there.
      return fineFor(rule) && std::any_of(chain.begin(), chain.end(), [](const ChainLink& l) {
               return l.kind == LinkKind::TurnCheck && l.order >= 0;
             });
    case Rule::Stop:
      return std::any_of(stopLines.begin(), stopLines.end(),
                         [](auto& s) { return static_cast<bool>(s->signNotFollow); });
    case Rule::Yield:
      return std::any_of(yields.begin(), yields.end(),
                         [](auto& y) { return static_cast<bool>(y->signNotFollow); });
    case Rule::RedLight:
      return fineFor(rule) &&
             std::any_of(lights.begin(), lights.end(), [](auto& l) { return l.hasRed; });
    case Rule::NoLeftTurn:
      return std::any_of(noLeftTurns.begin(), noLeftTurns.end(),
                         [](auto& n) { return static_cast<bool>(n->signNotFollow); });
    case Rule::UTurn:
      // One group must hold everything: an entry that forbids the turn, an end and a fine to show.
      return std::any_of(uTurns.begin(), uTurns.end(), [](const UTurnGroup& g) {
        bool forbidden =
            std::any_of(g.entries.begin(), g.entries.end(), [](auto& e) { return e && !e->uTurn; });
        return forbidden && !g.ends.empty() && g.manager->uTurnBreak;
      });
    case Rule::Posts:
      return parking && !posts.empty() && !bays.empty();
    case Rule::Hurdle:
      return !hurdles.empty();
  }
  return false;
}

std::vector<Rule> LevelMap::rulesPresent() const {
  std::vector<Rule> out;
  for (const RuleInfo& r : allRules())
    if (has(r.rule)) out.push_back(r.rule);
  return out;
}

}  // namespace exam
