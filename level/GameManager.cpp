/*
 * Runs a gameplay scene from placing the car to its outcome. Switching the controller on spawns
 * the car that the stored choices name; the start step then finds that car by search, starts its
 * engine and publishes the controller through `instance`. From there on `car` is the shared state:
 * the brake, the pause, the end camera and the revive all work on it. Pause stops game time, and
 * Resume, Restart, the outcome calls and revive set it running again. The outcome calls swap the
 * driving view for a panel; revive swaps back to driving with a new car, and NextBtn only moves
 * the stored level numbers.
 */
#include "level/GameManager.h"

#include <charconv>
#include <limits>

#include "data/GamePlayDataManager.h"
#include "data/PrefKeys.h"
#include "level/LevelMusic.h"
#include "level/LevelObj.h"
#include "level/carParking.h"
#include "platform/bodies/bodies.h"
#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/look.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle.h"

namespace {

// An empty handle is passed over in silence, since a scene may leave the panel out; a panel
// without an animator is logged.
void switchOnAnimator(const rt::Handle<rt::GameObject>& panel) {
  rt::GameObject* o = panel.get();
  if (!o) return;
  if (auto* animator = o->getComponent<rt::Animator>())
    animator->setEnabled(true);
  else
    rt::Log::error("level panel \"" + o->path() + "\" has no animator to switch on");
}

// The level number in this scene's name ("T1_L" + n), or -1 for a scene named otherwise.
int sceneLevelNumber() {
  constexpr std::string_view kPrefix = "T1_L";
  std::string_view name = rt::engine().activeScene();
  if (name.substr(0, kPrefix.size()) != kPrefix) return -1;
  name.remove_prefix(kPrefix.size());
  int n = -1;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  // The digits must reach the end of the name: "T1_L12" gives 12, while "T1_L" and "T1_L12b" give
  // -1. from_chars also reads a minus sign, hence the test for n >= 0.
  return ec == std::errc() && end == name.data() + name.size() && n >= 0 ? n : -1;
}

// A stored counter one step further, held at the top of the 32-bit range instead of wrapping.
int nextLevelNumber(std::string_view key, int value) {
  // Tested before adding, because overflow of a signed int is undefined.
  if (value == std::numeric_limits<int>::max()) {
    rt::Log::error("\"" + std::string(key) + "\" is already " + std::to_string(value) +
                   " and stays there");
    return value;
  }
  return value + 1;
}

}  // namespace

// The pointer leads into carsStatsValue, so it holds only until that vector changes. An empty
// catalogue has to be caught first: the fallback to car 0 needs an entry, and the message below
// takes size() - 1. With 3 cars, a stored 3 or -1 is logged and gives car 0.
const CarStats* GameManager::selectedCar() const {
  if (carsStatsValue.empty()) {
    rt::Log::error("level controller \"" + gameObject().path() + "\" in \"" +
                   rt::engine().activeScene() + "\" has no cars in carsStatsValue");
    return nullptr;
  }
  int id = rt::Prefs::getInt(PrefKeys::Car);
  if (id < 0 || id >= static_cast<int>(carsStatsValue.size())) {
    rt::Log::error("\"Car\" holds " + std::to_string(id) + ", but \"" + rt::engine().activeScene() +
                   "\" has cars 0 to " + std::to_string(carsStatsValue.size() - 1) +
                   "; car 0 drives instead");
    id = 0;
  }
  return &carsStatsValue[static_cast<size_t>(id)];
}

// A number counts only if its slot exists and its handle still leads to an object, so an empty
// slot falls back just as an index out of range does. With 5 points in scene "T1_L3", a stored 7
// is logged and gives startPosition[3]. If that fails too the result is null, which
// spawnSelectedCar takes as no car to place.
rt::GameObject* GameManager::selectedStartPoint() const {
  auto pointAt = [this](int n) -> rt::GameObject* {
    if (n < 0 || n >= static_cast<int>(startPosition.size())) return nullptr;
    return startPosition[static_cast<size_t>(n)].get();
  };
  int stored = rt::Prefs::getInt(PrefKeys::LevelSelected);
  if (rt::GameObject* point = pointAt(stored)) return point;
  int own = sceneLevelNumber();
  rt::GameObject* fallback = pointAt(own);
  rt::Log::error("\"LevelSelected\" holds " + std::to_string(stored) +
                 ", which has no start point in \"" + rt::engine().activeScene() + "\"" +
                 (fallback
                      ? "; the car starts at this level's own start point, " + std::to_string(own)
                      : std::string("; no car is placed")));
  return fallback;
}

// Gives null when there is no car entry or no place. The new car takes both position and rotation
// from `at`, so the way a spawn point is turned decides which way the car faces.
rt::GameObject* GameManager::spawnSelectedCar(rt::GameObject* at) {
  const CarStats* stats = selectedCar();
  if (!stats || !at) return nullptr;
  const rt::Transform& t = at->transform();
  return rt::engine().instantiate(stats->CarModel.name, t.position(), t.rotation());
}

void GameManager::onEnable() {
  rt::App::get().setSky(skyboxMat);
  // The result is not kept here; start() finds the car by search and fills `car`.
  spawnSelectedCar(selectedStartPoint());
}

void GameManager::start() {
  // If the search finds nothing, `car` keeps what the scene set. This comes before startEngine(),
  // which works only through `car`.
  if (auto* controller = rt::findPlayerCar()) car = &controller->gameObject();
  startEngine();
  instance = this;
  if (auto* root = rt::findFirst<LevelObj>()) LevelObject = &root->gameObject();
  // The time scale is global, so it may still be 0 from an earlier pause.
  rt::Time::setTimeScale(1);
}

void GameManager::startEngine() {
  if (rt::GameObject* o = car.get())
    if (auto* controller = o->getComponent<rt::CarController>()) controller->startEngine();
}

// The hold-to-brake control works through the body's drag, not the car's brake input. The drag
// stays at 10 until pointerUp() puts 0.05 back.
void GameManager::setBrakeDrag(float drag) {
  if (rt::GameObject* o = car.get())
    if (auto* body = o->getComponent<rt::Rigidbody>()) body->setDrag(drag);
}

void GameManager::pointerDown() {
  setBrakeDrag(kBrakeDrag);
}

void GameManager::pointerUp() {
  setBrakeDrag(kDrivingDrag);
}

// The car and the level are hidden, not destroyed, so their handles stay good and Resume() shows
// the same objects again.
void GameManager::Pause() {
  rt::Time::setTimeScale(0);
  show(car, false);
  show(LevelObject, false);
  show(pausedialogue, true);
}

void GameManager::Resume() {
  rt::Time::setTimeScale(1);
  show(pausedialogue, false);
  // Pause() leaves the music alone; this turns it back on after an end-of-level panel's sound has
  // switched it off.
  if (rt::AudioSource* music = LevelMusic::sceneMusic()) music->setEnabled(true);
  show(car, true);
  show(LevelObject, true);
}

void GameManager::Restart() {
  // Only game time is set right here; nothing is reloaded in this method.
  rt::Time::setTimeScale(1);
}

void GameManager::MainMenu() {}

void GameManager::TimeScale1() {
  rt::Time::setTimeScale(1);
}

// Behind the car and above it, looking down at where it stopped: the crash or the bay stays in
// the picture behind the panel instead of a fixed view of the level's end.
void GameManager::frameEndCamera() {
  rt::GameObject* camera = EndCamera.get();
  rt::GameObject* player = car.get();
  if (!camera || !player) return;
  constexpr float kBack = 9, kUp = 6, kAim = 0.8f;
  const rt::Transform& t = player->transform();
  rt::Vec3 flat = t.forward();
  flat.y = 0;
  // A car standing on its nose or tail has almost no level heading, and normalizing a vector near
  // zero would give no usable direction, so the world's forward stands in.
  if (flat.length() < 1e-3f) flat = rt::Vec3::forward();
  flat = flat.normalized();
  rt::Vec3 at = t.position();
  // For a car at (10, 0, 20) heading along +x, the camera goes to (1, 6, 20) and looks at (10,
  // 0.8, 20). Since the heading was flattened, a tilted car does not tilt the offset.
  camera->transform().setPosition(at - flat * kBack + rt::Vec3::up() * kUp);
  camera->transform().lookAt(at + rt::Vec3::up() * kAim);
}

void GameManager::failedBecause(std::string cause) {
  if (failCause.empty()) failCause = std::move(cause);
}

// Tries three sources in order: the recorded cause, then the verdict of a carParking on the car,
// then a general line. A recorded cause therefore hides the parking verdict.
std::string GameManager::causeToShow() const {
  if (!failCause.empty()) return failCause;
  // The parking judge fails the level on its own; its verdict is on the car.
  if (rt::GameObject* o = car.get())
    if (auto* judge = o->getComponent<carParking>(); judge && judge->isFailed())
      return "You touched the parking posts three times";
  return "Try again: drive the route to the bay";
}

// Mind the two panel fields: levelCompletePanel is the object shown, levelCompletedPanel the one
// whose animator is switched on. The car itself is not hidden, as the end camera looks at it.
// Nothing here guards against a second call, which would pay the reward again.
void GameManager::onLevelComplete() {
  rt::Time::setTimeScale(1);
  frameEndCamera();
  show(CarCamera, false);
  show(LevelObject, false);
  // The driving controls go away with the level: Esc or a pad's Start must not pause, and
  // the pedals must not drive, behind the panel.
  show(DriveCanvas, false);
  show(levelCompletePanel, true);
  switchOnAnimator(levelCompletedPanel);
  GamePlayDataManager::addToCash(kLevelReward);
}

// Mirrors onLevelComplete() without the reward. Here levelFailedPanel is shown and
// levelFailedPanel1 has the animator. The cause is written before the panel appears, so the panel
// never shows an older text.
void GameManager::onLevelFailed() {
  rt::Time::setTimeScale(1);
  frameEndCamera();
  show(CarCamera, false);
  show(LevelObject, false);
  show(DriveCanvas, false);
  if (rt::Label* text = failCauseText.get()) text->text = causeToShow();
  show(levelFailedPanel, true);
  switchOnAnimator(levelFailedPanel1);
}

// Replaces the car instead of repairing it: the old one is destroyed and a new one of the selected
// kind is spawned at checkPoint. The old car has to be looked up before `car` is overwritten, or
// nothing would lead to it any more.
void GameManager::revive() {
  // The failed panel's sound may have hidden the car, and a search sees only live objects: then
  // the car to replace is the one this controller holds.
  rt::GameObject* old = nullptr;
  if (auto* controller = rt::findPlayerCar()) old = &controller->gameObject();
  if (!old) old = car.get();
  if (old) rt::destroy(old);
  if (!checkPoint)
    rt::Log::error("level controller \"" + gameObject().path() +
                   "\" has no checkPoint to revive at");
  car = spawnSelectedCar(checkPoint.get());
  // The player drives on from here: the engine runs, as it did at the level's start.
  startEngine();
  // failedBecause() keeps the first cause it gets, so without this the next failure would show the
  // old one.
  failCause.clear();
  rt::Time::setTimeScale(1);
  show(levelFailedPanel, false);
  show(DriveCanvas, true);
}

// Both numbers are read before either is written. Only finishing the newest open level opens
// another: with level 4 selected and 4 open, both become 5; with level 2 selected and 4 open, the
// selection becomes 3 and 4 stays open.
void GameManager::NextBtn() {
  int level = rt::Prefs::getInt(PrefKeys::LevelSelected);
  int open = rt::Prefs::getInt(PrefKeys::UnlockedLevel);
  if (level == open)
    rt::Prefs::setInt(PrefKeys::UnlockedLevel, nextLevelNumber(PrefKeys::UnlockedLevel, open));
  rt::Prefs::setInt(PrefKeys::LevelSelected, nextLevelNumber(PrefKeys::LevelSelected, level));
}

void GameManager::carNos() {
  // The search sees only live objects, so a hidden car gets no push.
  auto* controller = rt::findPlayerCar();
  if (!controller) return;
  // Along the controller's own backward axis, not the car's: the scene turns the controller so
  // that this is the way the road runs.
  if (auto* body = controller->getComponent<rt::Rigidbody>())
    body->addForce(-transform().forward() * kBoostPush, rt::ForceMode::Acceleration);
}

void GameManager::cameraHandler() {}

// This and the next two methods write the same setting, so the last one called wins.
void GameManager::steeringActive() {
  rt::MobileControls::setMode(2);
}

void GameManager::buttonActive() {
  rt::MobileControls::setMode(1);
}

void GameManager::sensorActive() {
  rt::MobileControls::setMode(0);
}

void GameManager::ActiveConfetti() {
  show(conf1, true);
  show(conf2, true);
}

void GameManager::offConfetti() {
  show(conf1, false);
  show(conf2, false);
}

// The registered names are strings of their own, so renaming a C++ member does not rename its
// entry. Methods left out, such as selectedCar, cannot be called as an op.
RT_REFLECT(GameManager, rt::Component) {
  t.staticField("instance", &GameManager::instance);
  t.field("carsStatsValue", &GameManager::carsStatsValue);
  t.field("startPosition", &GameManager::startPosition);
  t.field("levelCompletePanel", &GameManager::levelCompletePanel);
  t.field("levelCompletedPanel", &GameManager::levelCompletedPanel);
  t.field("levelFailedPanel1", &GameManager::levelFailedPanel1);
  t.field("levelFailedPanel", &GameManager::levelFailedPanel);
  t.field("DriveCanvas", &GameManager::DriveCanvas);
  t.field("checkPoint", &GameManager::checkPoint);
  t.field("pausedialogue", &GameManager::pausedialogue);
  t.field("collisionText", &GameManager::collisionText);
  t.field("car", &GameManager::car);
  t.field("LevelObject", &GameManager::LevelObject);
  t.field("conf1", &GameManager::conf1);
  t.field("conf2", &GameManager::conf2);
  t.field("skyboxMat", &GameManager::skyboxMat);
  t.field("party", &GameManager::party);
  t.field("fireworks", &GameManager::fireworks);
  t.field("CarCamera", &GameManager::CarCamera);
  t.field("EndCamera", &GameManager::EndCamera);
  t.field("failCauseText", &GameManager::failCauseText);
  t.field("failCause", &GameManager::failCause);
  t.op("startEngine", &GameManager::startEngine);
  t.op("pointerDown", &GameManager::pointerDown);
  t.op("pointerUp", &GameManager::pointerUp);
  t.op("Pause", &GameManager::Pause);
  t.op("Resume", &GameManager::Resume);
  t.op("Restart", &GameManager::Restart);
  t.op("MainMenu", &GameManager::MainMenu);
  t.op("TimeScale1", &GameManager::TimeScale1);
  t.op("onLevelComplete", &GameManager::onLevelComplete);
  t.op("onLevelFailed", &GameManager::onLevelFailed);
  t.op("revive", &GameManager::revive);
  t.op("NextBtn", &GameManager::NextBtn);
  t.op("carNos", &GameManager::carNos);
  t.op("cameraHandler", &GameManager::cameraHandler);
  t.op("steeringActive", &GameManager::steeringActive);
  t.op("buttonActive", &GameManager::buttonActive);
  t.op("sensorActive", &GameManager::sensorActive);
  t.op("ActiveConfetti", &GameManager::ActiveConfetti);
  t.op("offConfetti", &GameManager::offConfetti);
  t.op("failedBecause", &GameManager::failedBecause);
}
