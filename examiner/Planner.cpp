#include "examiner/Planner.h"

#include <algorithm>
#include <cmath>

#include "examiner/ExaminerRoute.h"
#include "level/StartRacing.h"
#include "level/carParking.h"
#include "platform/traffic/traffic_lights.h"
#include "rules/UTurnEnd.h"
#include "rules/UTurnManager.h"
#include "rules/UTurnStart.h"
#include "rules/checkTrafficLight.h"
#include "rules/noLeftTurnSign.h"
#include "rules/stopSignCheck.h"
#include "rules/yieldSignCheck.h"

namespace exam {

namespace {

constexpr float kComfortBrake = 2.5f;   // m/s², the deceleration planned for
constexpr float kStartAccel = 2.0f;     // m/s², what a start from standing is counted at
constexpr float kYieldKmh = 15;         // well under the yield sign's limit
constexpr float kBayKmh = 5;            // into the bay
constexpr float kRushKmh = 35;          // through a yield sign, breaking it
constexpr double kInsideToCount = 0.2;  // in a route volume this long, it has seen the car
constexpr float kArrowCorridor = 4;     // metres either side of the line to the next volume
// A breaking run turns off for the rule it breaks once the rule's volume is this close (metres on
// the ground) and no more than this far off the car's heading (degrees either side).
constexpr float kDetourSignReach = 35;    // a no-left-turn sign or a U-turn entry
constexpr float kDetourHurdleReach = 45;  // a hurdle, seen from further off: it is driven into
constexpr float kDetourBearingDeg = 100;  // anything further round is behind the car
constexpr float kPastUTurnEnd = 4;        // metres beyond the U-turn's end volume, to leave it

float kmh(float mps) {
  return mps * 3.6f;
}

// The fastest speed now from which the car comes down to `capKmh` `metres` ahead.
float approachKmh(float metres, float capKmh) {
  float v = capKmh / 3.6f;
  return kmh(std::sqrt(v * v + 2 * kComfortBrake * std::max(0.0f, metres)));
}

// How fast a bend of `degrees` between two legs of the line is taken.
float bendKmh(float degrees) {
  if (degrees <= 15) return 1e9f;
  if (degrees <= 90) return 45 - (degrees - 15) * (45 - 16) / 75;
  return 16 - (std::min(degrees, 180.0f) - 90) * (16 - 8) / 90;
}

float turnDeg(rt::Vec3 a, rt::Vec3 b, rt::Vec3 c) {
  rt::Vec3 u = flat(b - a).normalized(), w = flat(c - b).normalized();
  return std::acos(std::clamp(rt::dot(u, w), -1.0f, 1.0f)) * rt::kRadToDeg;
}

bool live(const rt::GameObject* o) {
  return o && o->live();
}

// The waypoints an ExaminerRoute on `o` lists, or none.
std::vector<const rt::GameObject*> waypointsOn(const rt::GameObject* o) {
  std::vector<const rt::GameObject*> out;
  if (!o) return out;
  if (auto* route = o->getComponent<ExaminerRoute>())
    for (const auto& w : route->waypoints)
      if (w) out.push_back(w.get());
  return out;
}

}  // namespace

Planner::Planner(const LevelMap& map, std::optional<Rule> broken, bool levelJustLoaded, double now)
    : map_(map), broken_(broken), lights_(map.lights.size()) {
  // A level examined from its first frame has its signals where their phase puts them; later,
  // a signal's timing is known from its first change on.
  if (!levelJustLoaded) return;
  for (size_t i = 0; i < map_.lights.size(); ++i) {
    const LightPlane& plane = map_.lights[i];
    rt::TrafficLightCycler* cycler = plane.cycler.get();
    if (!cycler || cycler->steps.empty() || cycler->cycleLength() <= 0) continue;
    double t = std::fmod(static_cast<double>(cycler->phase), cycler->cycleLength());
    if (t < 0) t += cycler->cycleLength();
    for (int k = 0; k < static_cast<int>(cycler->steps.size()); ++k) {
      double d = std::max(0.0f, cycler->steps[k].duration);
      if (t < d || k + 1 == static_cast<int>(cycler->steps.size())) {
        lights_[i].step = k;
        lights_[i].stepSince = now - t;
        lights_[i].stepKnown = true;
        break;
      }
      t -= d;
    }
  }
}

std::vector<std::string> Planner::takeNotes() {
  std::vector<std::string> out;
  out.swap(notes_);
  return out;
}

void Planner::touchedPost(double now) {
  lastTouch_ = now;
  if (broken_ == Rule::Posts) backOffUntil_ = now + 1.2;
}

void Planner::fineShown(Rule rule) {
  if (rule == broken_ && rule == Rule::UTurn && detour_ == Detour::Active) detour_ = Detour::Done;
}

float Planner::cruise() const {
  bool racing = std::any_of(map_.races.begin(), map_.races.end(),
                            [](auto& r) { return r && r->gameObject().live() && !r->finished(); });
  return racing ? raceKmh : townKmh;
}

// ---- The line -------------------------------------------------------------------------------

Intent Planner::plan(const CarState& car, double now) {
  watchLights(now);
  std::vector<Goal> goals;
  Intent intent;

  const ChainLink* link = currentLink(car, now);
  bool detouring = appendDetour(goals, car, false);
  if (link) {
    appendRoute(goals, car, *link);
  } else {
    if (!detouring) appendDetour(goals, car, true);
    appendFinal(goals, car, nullptr);
  }
  prune(goals, car);
  intent.path = avoidObstacles(goals, car);

  // An obeying driver signals from the approach to a judged left turn until past it.
  intent.leftIndicator = link && obeying(Rule::Indicator) && link->kind == LinkKind::TurnCheck &&
                         rt::distance(car.position, footprints_.of(*link->volume).center) < 60;

  intent.wantKmh = speedFor(intent.path, car, now);
  intent.keepSpeed = rushing_;

  if (broken_ == Rule::Posts && now < backOffUntil_) {
    // Back away from the post just touched, to come at it again after the cool-down.
    Controls back;
    back.throttle = car.kmh > -5 ? -0.4f : 0.0f;
    if (car.kmh > 1) back = Controls{0, 1, 0};
    intent.override = back;
  }
  return intent;
}

const ChainLink* Planner::currentLink(const CarState& car, double now) {
  const ChainLink* best = nullptr;
  for (const ChainLink& link : map_.chain) {
    const rt::GameObject* v = link.volume.get();
    if (!live(v) || visited_.count(v)) continue;
    // A volume that stays on after the car went through (its own object is another one) has
    // done its part: on to the next.
    if (car.box.overlaps(footprints_.of(*v))) {
      auto [it, fresh] = inside_.try_emplace(v, now);
      if (!fresh && now - it->second > kInsideToCount) {
        visited_.insert(v);
        continue;
      }
    } else {
      inside_.erase(v);
    }
    auto rank = [](const ChainLink& l) { return l.order >= 0 ? l.order : 1 << 20; };
    if (!best || rank(link) < rank(*best)) best = &link;
  }
  return best;
}

// The chain from its next live volume on, as far as the look-ahead goes.
void Planner::appendRoute(std::vector<Goal>& goals, const CarState& car, const ChainLink& first) {
  std::vector<const ChainLink*> seen;  // a handful: the links within the look-ahead
  auto wasSeen = [&](const ChainLink* l) {
    return std::find(seen.begin(), seen.end(), l) != seen.end();
  };
  float ahead = 0;
  rt::Vec3 last = car.position;
  for (const ChainLink* link = &first; link && !wasSeen(link) && ahead < lookAheadMetres;) {
    seen.push_back(link);
    rt::Vec3 centre = footprints_.of(*link->volume).center;
    if (link == &first && waypointsOn(link->volume.get()).empty()) appendArrows(goals, car, centre);
    appendWaypoints(goals, link->volume.get(), link == &first);
    goals.push_back(Goal{centre, true, nullptr, -1});
    ahead += rt::distance(last, centre);
    last = centre;
    auto next = map_.following(*link);
    if (next.empty()) {
      // The chain ends here: what follows is the level's own end.
      appendFinal(goals, car, link->next.get());
      return;
    }
    link = next.front();
  }
}

// The guidance arrows on show between the car and the next route volume, nearest first. The
// level's own ExaminerRoute points, where it has them, say more and are taken instead.
void Planner::appendArrows(std::vector<Goal>& goals, const CarState& car, rt::Vec3 target) {
  rt::Vec3 d = flat(target - car.position);
  float length = d.length();
  if (length < 6) return;
  rt::Vec3 dir = d / length, side = rt::cross(rt::Vec3::up(), dir);
  std::vector<std::pair<float, const rt::GameObject*>> ahead;
  for (const auto& arrow : map_.arrows) {
    const rt::GameObject* a = arrow.get();
    if (!live(a) || passedWaypoints_.count(a)) continue;
    rt::Vec3 p = flat(a->transform().position()) - car.position;
    float along = rt::dot(p, dir);
    if (along > 2 && along < length - 3 && std::fabs(rt::dot(p, side)) < kArrowCorridor)
      ahead.emplace_back(along, a);
  }
  std::sort(ahead.begin(), ahead.end());
  for (auto [along, a] : ahead)
    goals.push_back(Goal{flat(a->transform().position()), false, a, -1});
}

void Planner::appendWaypoints(std::vector<Goal>& goals, const rt::GameObject* on, bool current) {
  for (const rt::GameObject* w : waypointsOn(on)) {
    if (current && passedWaypoints_.count(w)) continue;
    goals.push_back(Goal{flat(w->transform().position()), false, current ? w : nullptr, -1});
  }
}

// After the chain: the parking bay, the race line or the level's end volume. `hint` is the object
// the chain's last volume switches on, which names the end even while it is still hidden.
bool Planner::appendFinal(std::vector<Goal>& goals, const CarState& car,
                          const rt::GameObject* hint) {
  auto pick = [&](const std::vector<const rt::GameObject*>& all) -> const rt::GameObject* {
    for (const rt::GameObject* o : all)
      if (hint && o && o->isWithin(hint)) return o;
    for (const rt::GameObject* o : all)
      if (live(o)) return o;
    return nullptr;
  };
  std::vector<const rt::GameObject*> bays, lines, ends;
  for (const auto& b : map_.bays)
    if (b) bays.push_back(b.get());
  for (const auto& r : map_.races)
    if (r && !r->finished()) lines.push_back(&r->gameObject());
  for (const auto& f : map_.finishes)
    if (f) ends.push_back(f.get());
  rt::Vec3 from = goals.empty() ? car.position : goals.back().point;

  if (const rt::GameObject* bay = map_.parking ? pick(bays) : nullptr)
    return appendBay(goals, car, *bay, from);
  if (const rt::GameObject* line = pick(lines)) {
    appendWaypoints(goals, line, true);
    goals.push_back(Goal{footprints_.of(*line).center, true, nullptr, -1});
    return true;
  }
  // A volume tagged as the level's end only where nothing else ends the level.
  if (!map_.bays.empty() || !map_.races.empty()) return false;
  if (const rt::GameObject* end = pick(ends)) {
    appendWaypoints(goals, end, true);
    goals.push_back(Goal{footprints_.of(*end).center, true, nullptr, -1});
    return true;
  }
  return false;
}

// Into the bay through its open side: a point well out in front to line up on, one just outside,
// then on until the car's nose is in the middle of the bay's volume.
bool Planner::appendBay(std::vector<Goal>& goals, const CarState& car, const rt::GameObject& bay,
                        rt::Vec3 from) {
  carParking* judge = map_.parking.get();
  if (!judge || judge->isFailed()) return false;
  Footprint area = footprints_.of(bay);
  rt::Vec3 out = openSide(area, car, from);
  float depth = area.extentAlong(out);
  rt::Vec3 park = area.center + out * car.halfLength;
  if (judge->isCompleted()) {
    goals.push_back(Goal{park, true, nullptr, -1});
    return true;
  }
  rt::Vec3 lineUp = area.center + out * (depth + car.halfLength + 8);
  rt::Vec3 mouth = area.center + out * (depth + car.halfLength + 0.5f);
  if (bayStage_ == 0) {
    appendWaypoints(goals, &bay, true);
    goals.push_back(Goal{lineUp, false, nullptr, 0});
  }
  if (bayStage_ <= 1) goals.push_back(Goal{mouth, false, nullptr, 1});
  if (broken_ == Rule::Posts && bayStage_ >= 1) {
    // Nose into the post nearest the bay's mouth instead of into the bay.
    const rt::GameObject* best = nullptr;
    for (const auto& post : map_.posts)
      if (post && (!best || rt::distance(flat(post->transform().position()), mouth) <
                                rt::distance(flat(best->transform().position()), mouth)))
        best = post.get();
    if (best) {
      goals.clear();
      goals.push_back(Goal{flat(best->transform().position()), true, nullptr, -1});
      return true;
    }
  }
  goals.push_back(Goal{park, true, nullptr, -1});
  return true;
}

// The side of the bay with no post in the way of a car driving straight in; of two such sides,
// the one facing where the car comes from.
rt::Vec3 Planner::openSide(const Footprint& area, const CarState& car, rt::Vec3 from) const {
  rt::Vec3 best = area.axisA;
  int bestBlocked = 1 << 20;
  float bestFacing = -1e9f;
  for (rt::Vec3 out : {area.axisA, -area.axisA, area.axisB, -area.axisB}) {
    rt::Vec3 across = rt::cross(rt::Vec3::up(), out);
    float face = area.extentAlong(out);
    int blocked = 0;
    for (const auto& post : map_.posts) {
      if (!post) continue;
      rt::Vec3 d = flat(post->transform().position()) - area.center;
      float along = rt::dot(d, out) - face;
      if (along > -0.5f && along < 8 && std::fabs(rt::dot(d, across)) < car.halfWidth + 0.35f)
        ++blocked;
    }
    float facing = rt::dot(flat(from) - area.center, out);
    if (blocked < bestBlocked || (blocked == bestBlocked && facing > bestFacing)) {
      best = out;
      bestBlocked = blocked;
      bestFacing = facing;
    }
  }
  return best;
}

// A breaking run's detour to the rule it breaks, once the car is near it (or, when the route is
// done without passing near it, before the level's end).
bool Planner::appendDetour(std::vector<Goal>& goals, const CarState& car, bool routeDone) {
  if (!broken_ || detour_ == Detour::Done) return false;
  if (detour_ == Detour::None) {
    if (!pickDetourTarget(car, routeDone)) return false;
    detour_ = Detour::Active;
    detourStage_ = 0;
    note("heading for " + detourTarget_->path() + " to break the rule");
  }
  return appendDetourGoals(goals, car);
}

// Picks the volume of the broken rule the car is near (with the U-turn's end volume nearest its
// entry); false while there is none.
bool Planner::pickDetourTarget(const CarState& car, bool routeDone) {
  auto near = [&](const rt::GameObject* o, float metres) {
    float d = rt::distance(car.position, footprints_.of(*o).center);
    return routeDone || (d < metres &&
                         std::fabs(bearingDeg(car, footprints_.of(*o).center)) < kDetourBearingDeg);
  };
  switch (*broken_) {
    case Rule::NoLeftTurn:
      for (const auto& n : map_.noLeftTurns)
        if (n && live(&n->gameObject()) && !n->fined() &&
            near(&n->gameObject(), kDetourSignReach)) {
          detourTarget_ = &n->gameObject();
          break;
        }
      break;
    case Rule::Hurdle:
      for (const auto& h : map_.hurdles)
        if (live(h.get()) && near(h.get(), kDetourHurdleReach)) {
          detourTarget_ = h.get();
          break;
        }
      break;
    case Rule::UTurn:
      for (const auto& g : map_.uTurns) {
        if (g.ends.empty() || !g.manager || !g.manager->uTurnBreak) continue;
        for (const auto& e : g.entries)
          if (e && !e->uTurn && live(&e->gameObject()) &&
              near(&e->gameObject(), kDetourSignReach)) {
            detourTarget_ = &e->gameObject();
            detourEnd_ = nearestEnd(g.ends, detourTarget_->transform().position());
            break;
          }
        if (detourTarget_) break;
      }
      break;
    default:
      return false;
  }
  return detourTarget_ != nullptr;
}

const rt::GameObject* Planner::nearestEnd(const std::vector<rt::Handle<UTurnEnd>>& ends,
                                          rt::Vec3 from) {
  const rt::GameObject* end = nullptr;
  for (const auto& x : ends)
    if (x && (!end || rt::distance(x->transform().position(), from) <
                          rt::distance(end->transform().position(), from)))
      end = &x->gameObject();
  return end;
}

// The points of the detour under way; false once it is over (the rule broken, or nothing left
// to break it on).
bool Planner::appendDetourGoals(std::vector<Goal>& goals, const CarState& car) {
  auto insideOf = [&](const rt::GameObject* o) { return car.box.overlaps(footprints_.of(*o)); };
  switch (*broken_) {
    case Rule::NoLeftTurn: {
      auto* sign = detourTarget_->getComponent<noLeftTurnSign>();
      if (!sign || sign->fined()) {
        detour_ = Detour::Done;
        return false;
      }
      goals.push_back(Goal{footprints_.of(*detourTarget_).center, true, nullptr, -1});
      return true;
    }
    case Rule::Hurdle:
      if (crashed_ || !live(detourTarget_)) return false;
      goals.push_back(Goal{footprints_.of(*detourTarget_).center, true, nullptr, -1});
      return true;
    case Rule::UTurn: {
      if (!detourEnd_) {
        detour_ = Detour::Done;
        return false;
      }
      Footprint entry = footprints_.of(*detourTarget_), end = footprints_.of(*detourEnd_);
      if (detourStage_ == 0 && insideOf(detourTarget_)) detourStage_ = 1;
      if (detourStage_ == 1 && insideOf(detourEnd_)) detourStage_ = 2;
      if (detourStage_ == 2 && !insideOf(detourEnd_)) {
        detour_ = Detour::Done;
        return false;
      }
      rt::Vec3 through = flat(end.center - entry.center).normalized();
      if (detourStage_ == 0) goals.push_back(Goal{entry.center, true, nullptr, -1});
      if (detourStage_ <= 1) goals.push_back(Goal{end.center, true, nullptr, -1});
      goals.push_back(
          Goal{end.center + through * (end.extentAlong(through) + car.halfLength + kPastUTurnEnd),
               true, nullptr, -1});
      return true;
    }
    default:
      return false;
  }
}

// Drops the points the car has gone past, from the front of the line.
void Planner::prune(std::vector<Goal>& goals, const CarState& car) {
  while (!goals.empty() && !goals.front().mustReach) {
    const Goal& g = goals.front();
    float d = rt::distance(car.position, g.point);
    bool passed = d < 4;
    if (!passed && goals.size() > 1 && d < 15) {
      rt::Vec3 dir = flat(goals[1].point - g.point).normalized();
      passed = rt::dot(car.position - g.point, dir) > 0;
    }
    if (!passed) break;
    if (g.waypoint) passedWaypoints_.insert(g.waypoint);
    if (g.bayStage >= 0) bayStage_ = std::max(bayStage_, g.bayStage + 1);
    goals.erase(goals.begin());
  }
}

// The line through the goals, bent round the hurdles, fall-off zones, posts and (for an obeying
// driver) forbidden turns that lie across it.
Path Planner::avoidObstacles(const std::vector<Goal>& goals, const CarState& car) const {
  struct Obstacle {
    Footprint area;
    float margin;
  };
  std::vector<Obstacle> obstacles;
  obstacles.reserve(map_.hurdles.size() + map_.fallOffs.size() + map_.posts.size() +
                    map_.noLeftTurns.size());
  auto add = [&](const rt::GameObject* o, float margin) {
    if (!live(o) || o == detourTarget_) return;
    Footprint f = footprints_.of(*o);
    if (car.box.overlaps(f)) return;  // already on it: getting off is all there is to do
    obstacles.push_back(Obstacle{f, margin});
  };
  bool rammingPosts = broken_ == Rule::Posts && bayStage_ >= 1;
  for (const auto& h : map_.hurdles) add(h.get(), 1.2f);
  for (const auto& f : map_.fallOffs) add(f.get(), 1.5f);
  if (!rammingPosts)
    for (const auto& p : map_.posts) add(p.get(), 0.25f);
  if (obeying(Rule::NoLeftTurn))
    for (const auto& n : map_.noLeftTurns)
      if (n) add(&n->gameObject(), 1.0f);

  constexpr int kRounds = 6;
  Path path;
  path.points.reserve(goals.size() + 1 + 2 * kRounds);  // each round bends round one obstacle
  path.points.push_back(car.position);
  for (const Goal& g : goals) path.points.push_back(g.point);

  for (int round = 0; round < kRounds; ++round) {
    bool bent = false;
    float travelled = 0;
    for (size_t k = 1; k < path.points.size() && !bent && travelled < 80; ++k) {
      rt::Vec3 a = path.points[k - 1], b = path.points[k];
      float seg = rt::distance(a, b);
      travelled += seg;
      if (seg < 0.5f) continue;
      rt::Vec3 dir = flat(b - a).normalized();
      rt::Vec3 side = rt::cross(rt::Vec3::up(), dir);
      for (const Obstacle& o : obstacles) {
        float grow = car.halfWidth + o.margin;
        auto hit = o.area.clip(a, b, grow);
        if (!hit || o.area.contains(b, grow)) continue;
        // Round the side away from the obstacle's centre.
        float s = rt::dot(o.area.center - a, side) > 0 ? -1.0f : 1.0f;
        float across = o.area.extentAlong(side) + grow + 0.3f;
        float along = o.area.extentAlong(dir) + car.halfLength;
        rt::Vec3 base = a + dir * rt::dot(o.area.center - a, dir);
        rt::Vec3 offset = side * (s * across + rt::dot(o.area.center - base, side));
        std::vector<rt::Vec3> around;
        for (float f : {-along, along}) {
          rt::Vec3 p = base + dir * f + offset;
          float t = rt::dot(p - a, dir);
          if (t > 0.5f && t < seg) around.push_back(p);
        }
        if (around.empty()) continue;
        path.points.insert(path.points.begin() + static_cast<long>(k), around.begin(),
                           around.end());
        bent = true;
        break;
      }
    }
    if (!bent) break;
  }
  return path;
}

// ---- The speed ------------------------------------------------------------------------------

float Planner::speedFor(const Path& path, const CarState& car, double now) {
  float want = cruise();
  auto cap = [&](float metres, float capKmh) {
    want = std::min(want, approachKmh(metres, capKmh));
  };
  const float reach = car.halfLength - car.halfWidth;  // nose ahead of where a crossing starts

  if (!path.points.empty()) {
    // The line's end just passed is reached: stopping there beats turning round for it.
    float remaining = path.length();
    if (path.points.size() == 2 && remaining < 3 &&
        rt::dot(path.points[1] - car.position, car.forward) < 0.3f)
      remaining = 0;
    cap(remaining, 0);
  }
  // path.distanceTo(k), summed as it goes.
  float along = 0;
  for (size_t k = 1; k + 1 < path.points.size(); ++k) {
    along += rt::distance(path.points[k - 1], path.points[k]);
    cap(along,
        bendShare * bendKmh(turnDeg(path.points[k - 1], path.points[k], path.points[k + 1])));
  }

  if (detour_ == Detour::Active) {
    if (broken_ == Rule::Hurdle) want = std::min(want, 35.0f);
    if (broken_ == Rule::NoLeftTurn) want = std::min(want, 20.0f);
    if (broken_ == Rule::UTurn) want = std::min(want, 15.0f);
  }
  if (broken_ == Rule::Hurdle && crashed_) return 0;
  if (broken_ == Rule::Posts && bayStage_ >= 1) {
    carParking* judge = map_.parking.get();
    if (!judge || judge->isFailed() || judge->isCompleted()) return 0;
    if (now < lastTouch_ + carParking::kTouchCoolDown + 0.3) return 0;
    return 6;
  }

  // The bay.
  if (bayStage_ >= 1) want = std::min(want, bayStage_ >= 2 ? kBayKmh : 8.0f);

  // Yield signs: slow before going in, until judged. Breaking one means keeping the speed up
  // from the approach until the car is out of it again, bends or not.
  rushing_ = false;
  for (const auto& y : map_.yields) {
    if (!y || !live(&y->gameObject()) || y->judged()) continue;
    Footprint area = footprints_.of(y->gameObject());
    auto c = path.crossing(area, car.halfWidth);
    bool in = car.box.overlaps(area);
    if (!in && (!c || c->to + reach <= 0)) continue;
    if (obeying(Rule::Yield))
      cap(in ? 0.0f : std::max(0.0f, c->from - reach - 1.0f), kYieldKmh);
    else if (in || c->from < 40)
      rushing_ = true;
  }
  if (rushing_) want = std::max(want, kRushKmh);

  // Stop lines: stand inside until the stop is accepted.
  bool waiting = false;
  if (obeying(Rule::Stop)) {
    for (const auto& line : map_.stopLines) {
      if (!line || !live(&line->gameObject()) || line->accepted()) continue;
      Footprint area = footprints_.of(line->gameObject());
      if (car.box.overlaps(area)) {
        cap(0, 0);  // in the line: stand here, wherever the nose got to
        waiting = waiting || std::fabs(car.kmh) < 1;
        continue;
      }
      auto c = path.crossing(area, car.halfWidth);
      if (!c) continue;
      cap(std::min(c->from + (c->to - c->from) / 2, c->from + 2.5f), 0);
    }
  }
  if (waiting && !waitingAtStop_) note("standing at the stop line");
  waitingAtStop_ = waiting;

  return lightSpeed(path, car, now, want);
}

void Planner::watchLights(double now) {
  for (size_t i = 0; i < map_.lights.size(); ++i) {
    const LightPlane& plane = map_.lights[i];
    LightWatch& w = lights_[i];
    if (checkTrafficLight* check = plane.check.get(); check && check->trafficMode != w.mode) {
      w.mode = check->trafficMode;
      w.modeSince = now;
    }
    if (rt::TrafficLightCycler* cycler = plane.cycler.get()) {
      int step = cycler->current();
      if (step != w.step) {
        w.stepKnown = w.step != -2;  // the first look does not see when the step began
        w.step = step;
        w.stepSince = now;
      }
    }
  }
}

// How long the plane's colour stays `colour` from now, as far as the examiner can tell.
float Planner::remaining(size_t i, const std::string& colour, double now) const {
  const LightPlane& plane = map_.lights[i];
  const LightWatch& w = lights_[i];
  if (w.mode != colour) return 0;
  rt::TrafficLightCycler* cycler = plane.cycler.get();
  if (cycler && w.stepKnown && w.step >= 0 && w.step < static_cast<int>(plane.stepColours.size()) &&
      plane.stepColours[w.step] == colour) {
    // This step and the ones of the same colour straight after it.
    double left = cycler->steps[w.step].duration - (now - w.stepSince);
    size_t n = plane.stepColours.size();
    for (size_t k = 1; k < n; ++k) {
      size_t j = (w.step + k) % n;
      if (plane.stepColours[j] != colour && !plane.stepColours[j].empty()) break;
      left += cycler->steps[j].duration;
    }
    return static_cast<float>(left);
  }
  if (plane.lamps == 0) return 1e6f;
  // Only just changed: a light shows a colour for a few seconds at least.
  return now - w.modeSince < 0.5 ? 2.5f : 0.0f;
}

// At a light: go only when the car will be out of the check plane while the light shows the
// colour this run wants to be judged on; otherwise wait in front of the plane, or inside it with
// the tail still in when the car is already there.
float Planner::lightSpeed(const Path& path, const CarState& car, double now, float want) {
  const float reach = car.halfLength - car.halfWidth;
  for (size_t i = 0; i < map_.lights.size(); ++i) {
    const LightPlane& plane = map_.lights[i];
    LightWatch& w = lights_[i];
    checkTrafficLight* check = plane.check.get();
    if (!check || !check->gameObject().live()) continue;
    auto c = path.crossing(footprints_.of(check->gameObject()), car.halfWidth);
    if (!c || c->to + reach <= 0) {
      w.committed = false;
      continue;
    }
    float front = c->from - reach, rear = c->to + reach;
    std::string colour;
    bool any = false;
    if (obeying(Rule::RedLight))
      colour = plane.hasGreen ? std::string(checkTrafficLight::kGreen) : "";
    else
      colour = plane.hasRed ? std::string(checkTrafficLight::kRed) : "";
    if (colour.empty()) {
      // Nothing to wait for: an obeying driver only keeps clear of red.
      any = !obeying(Rule::RedLight) || w.mode != checkTrafficLight::kRed;
    }
    float v = std::fabs(car.kmh) / 3.6f;
    float needed =
        (v < 2 ? std::sqrt(2 * std::max(rear, 0.0f) / kStartAccel) : rear / v) + lightMargin;
    bool go = any || (!colour.empty() && remaining(i, colour, now) >= needed);
    if (go && front <= 0) w.committed = true;
    if (go || w.committed) {
      w.waiting = false;
      continue;
    }
    float stopAt = front > 0.5f ? front - 1.0f : rear - 1.2f;
    if (!w.waiting && stopAt < 6 && std::fabs(car.kmh) < 1) {
      w.waiting = true;
      note("waiting at " + check->gameObject().path() + " (" +
           (w.mode.empty() ? std::string("dark") : w.mode) + ")");
    }
    want = std::min(want, approachKmh(std::max(0.0f, stopAt), 0));
  }
  return want;
}

}  // namespace exam
