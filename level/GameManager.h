// The level controller: one per gameplay scene. It puts the selected car at this level's start
// point, and offers what the level's controls and the outcome scripts call: hold-to-brake,
// pause and resume, level complete and failed, revive, next level, the boost push, the steering
// modes and the confetti. Other scripts reach it through `instance`.
#pragma once

#include <string>
#include <vector>

#include "data/CarStats.h"
#include "platform/audio/audio.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class GameManager : public rt::Component {
 public:
  static constexpr int kLevelReward = 100;      // cash paid by every level-complete call
  static constexpr float kBrakeDrag = 10.0f;    // held brake: the car stands still
  static constexpr float kDrivingDrag = 0.05f;  // released: the car rolls on
  static constexpr float kBoostPush = 1000.0f;  // m/s², for one physics step

  // The controller of the running level; set in the start step, empty between levels.
  static inline rt::Handle<GameManager> instance;

  std::vector<CarStats> carsStatsValue;                   // the car catalogue, by car id ("Car")
  std::vector<rt::Handle<rt::GameObject>> startPosition;  // spawn points, by level number
  rt::Handle<rt::GameObject> levelCompletePanel;
  rt::Handle<rt::GameObject> levelCompletedPanel;  // its animator is switched on at completion
  rt::Handle<rt::GameObject> levelFailedPanel1;    // its animator is switched on at failure
  rt::Handle<rt::GameObject> levelFailedPanel;
  rt::Handle<rt::GameObject> DriveCanvas;  // the on-screen driving controls
  rt::Handle<rt::GameObject> checkPoint;   // where revive puts the new car, and how it faces
  rt::Handle<rt::GameObject> pausedialogue;
  rt::Handle<rt::Label> collisionText;     // the parking bay's touch count
  rt::Handle<rt::GameObject> car;          // the player's car: found at start, replaced by revive
  rt::Handle<rt::GameObject> LevelObject;  // the level root (the object of the first LevelObj)
  rt::Handle<rt::GameObject> conf1;
  rt::Handle<rt::GameObject> conf2;
  rt::MaterialRef skyboxMat;
  rt::Handle<rt::AudioSource> party;  // plays `fireworks` when the car reaches the bay
  rt::ClipRef fireworks;
  rt::Handle<rt::GameObject> CarCamera;  // the driving camera rig, hidden when the level ends
  // What the player sees once the level is over: a camera turned on the car where it stopped,
  // and the failed panel's line saying why.
  rt::Handle<rt::GameObject> EndCamera;
  rt::Handle<rt::Label> failCauseText;
  // Why the level is about to fail, told by whoever fails it (failedBecause); read by
  // onLevelFailed and cleared by revive.
  std::string failCause;

  void onEnable() override;  // spawns the selected car, every time the controller is switched on
  void start() override;

  void startEngine();
  void pointerDown();
  void pointerUp();
  void Pause();
  void Resume();
  void Restart();
  void MainMenu();
  void TimeScale1();
  void onLevelComplete();
  void onLevelFailed();
  void revive();
  void NextBtn();
  void carNos();
  void cameraHandler();
  void steeringActive();
  void buttonActive();
  void sensorActive();
  void ActiveConfetti();
  void offConfetti();
  // Records the cause the failed panel names, unless one is already recorded (the first cause
  // is the one that decided the level).
  void failedBecause(std::string cause);

  // The catalogue entry and spawn point this level uses. The stored values index the scene's
  // arrays; one outside them is logged and replaced (car 0, this scene's own level number).
  const CarStats* selectedCar() const;
  rt::GameObject* selectedStartPoint() const;

 private:
  rt::GameObject* spawnSelectedCar(rt::GameObject* at);
  void setBrakeDrag(float drag);
  void frameEndCamera();
  std::string causeToShow() const;
};
