// Where the examiner drives next and how fast: the line from the car along the route chain (and
// the level's ExaminerRoute points), on to the parking bay, the race line or the level's end, with
// the speed each rule asks for on the way. Breaking a rule changes the plan only where that rule
// is judged: a detour into the forbidden turn, past the stop line without stopping, and so on.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "examiner/LevelMap.h"
#include "examiner/Pilot.h"

namespace exam {

struct Intent {
  Path path;
  float wantKmh = 0;
  bool leftIndicator = false;        // the indicator an obeying driver has on now
  bool keepSpeed = false;            // no slowing for bends now (rushing a yield sign)
  std::optional<Controls> override;  // pedals and wheel set directly (backing off a post)
};

class Planner {
 public:
  static constexpr float kTownKmh = 40;
  static constexpr float kRaceKmh = 110;

  Planner(const LevelMap& map, std::optional<Rule> broken, bool levelJustLoaded, double now);

  // How far along the route the plan sees, and the speeds it drives at between the rules.
  float lookAheadMetres = 150;
  float townKmh = kTownKmh;
  float raceKmh = kRaceKmh;
  float bendShare = 1;    // bends taken at this share of the examiner's own bend speeds
  float lightMargin = 1;  // seconds of green to spare after the car is through a light

  // One physics step of planning at game time `now`.
  Intent plan(const CarState& car, double now);

  // What the examiner saw happen, for the plans that depend on it.
  void touchedPost(double now);
  void crashed() { crashed_ = true; }
  void fineShown(Rule rule);

  // Lines for the report about what the plan did (detours, waits); taken once.
  std::vector<std::string> takeNotes();

 private:
  struct Goal {
    rt::Vec3 point;
    bool mustReach = true;                     // a route volume: turn back for it if missed
    const rt::GameObject* waypoint = nullptr;  // an ExaminerRoute point, passed once
    int bayStage = -1;                         // a parking approach point
  };
  struct LightWatch {
    std::string mode;
    double modeSince = -1e9;
    int step = -2;
    double stepSince = 0;
    bool stepKnown = false;
    bool committed = false;
    bool waiting = false;
  };
  enum class Detour { None, Active, Done };

  const LevelMap& map_;
  mutable FootprintCache footprints_;
  std::optional<Rule> broken_;
  std::set<const rt::GameObject*> visited_;
  std::map<const rt::GameObject*, double> inside_;  // link volume -> game time the car got in
  std::set<const rt::GameObject*> passedWaypoints_;
  std::vector<LightWatch> lights_;
  int bayStage_ = 0;
  bool crashed_ = false;
  double lastTouch_ = -1e9;
  double backOffUntil_ = -1e9;
  Detour detour_ = Detour::None;
  int detourStage_ = 0;
  const rt::GameObject* detourTarget_ = nullptr;
  const rt::GameObject* detourEnd_ = nullptr;
  std::vector<std::string> notes_;
  bool waitingAtStop_ = false;
  bool rushing_ = false;

  const ChainLink* currentLink(const CarState& car, double now);
  void appendRoute(std::vector<Goal>& goals, const CarState& car, const ChainLink& first);
  void appendArrows(std::vector<Goal>& goals, const CarState& car, rt::Vec3 target);
  void appendWaypoints(std::vector<Goal>& goals, const rt::GameObject* on, bool current);
  bool appendFinal(std::vector<Goal>& goals, const CarState& car, const rt::GameObject* hint);
  bool appendBay(std::vector<Goal>& goals, const CarState& car, const rt::GameObject& bay,
                 rt::Vec3 from);
  rt::Vec3 openSide(const Footprint& area, const CarState& car, rt::Vec3 from) const;
  bool appendDetour(std::vector<Goal>& goals, const CarState& car, bool routeDone);
  bool pickDetourTarget(const CarState& car, bool routeDone);
  bool appendDetourGoals(std::vector<Goal>& goals, const CarState& car);
  static const rt::GameObject* nearestEnd(const std::vector<rt::Handle<UTurnEnd>>& ends,
                                          rt::Vec3 from);
  void prune(std::vector<Goal>& goals, const CarState& car);
  Path avoidObstacles(const std::vector<Goal>& goals, const CarState& car) const;

  float speedFor(const Path& path, const CarState& car, double now);
  float cruise() const;
  void watchLights(double now);
  float lightSpeed(const Path& path, const CarState& car, double now, float want);
  float remaining(size_t plane, const std::string& colour, double now) const;
  bool obeying(Rule rule) const { return broken_ != rule; }
  void note(std::string text) { notes_.push_back(std::move(text)); }
};

}  // namespace exam
