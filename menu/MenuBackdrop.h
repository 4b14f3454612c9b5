// The 3D room behind the menus: the player's current car stands on the showroom's turntable, and
// the menu camera looks at it. In the showroom the camera holds its close view and the car turns
// on the turntable; behind every other panel the car rests and the camera swings slowly around
// it, further back, so the car stands clear of the buttons. Between the two the camera eases
// over `blendSeconds` of game time.
//
// The car on show is the showroom's own (`CarsManager::newCar`): the backdrop places the stored
// car when the scene starts and hands it to the showroom, which replaces or keeps it as it
// browses, so there is never a second car on the turntable.
#pragma once

#include "menu/CarsManager.h"
#include "platform/core/engine.h"

class MenuBackdrop : public rt::Component {
 public:
  rt::Handle<CarsManager> showroom;
  rt::Handle<rt::GameObject> carPoint;
  rt::Handle<rt::GameObject> viewCamera;
  rt::Handle<rt::GameObject> showroomPanel;  // while it is live, the showroom's view
  rt::Vec3 stagePosition{0, 2.4f, -9.5f};    // the camera behind the other panels
  rt::Vec3 stageAngles{2, 0, 0};
  rt::Vec3 showroomPosition{0, 1.8f, -6.5f};
  rt::Vec3 showroomAngles{10, 0, 0};
  rt::Vec3 pivot{0, 0, 0};  // the stage view swings about this point
  float swayDegrees = 20;   // either way
  float swaySeconds = 30;   // for a whole swing there and back
  float blendSeconds = 0.3f;

  void start() override;
  void lateUpdate() override;

  // The car on the turntable, or null.
  rt::GameObject* car() const;
  // 0 in the stage view, 1 in the showroom's.
  float blend() const { return blend_; }

 private:
  float blend_ = 0;
  double swayTime_ = 0;

  void placeStoredCar();
  void placeCamera();
};
