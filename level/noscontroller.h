// The boost button and its gauge. Held, it presses the gas pedal, zooms the camera in and shows
// the car's boost effect while the gauge drains. An empty gauge ends the draining but not the
// boost: the gauge refills while the button is still held, and the boost lasts until it is let go.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/vehicle.h"

class noscontroller : public rt::Component {
 public:
  static constexpr float kGaugePerSecond = 0.3f;  // empty to full in about 3.3 s of game time

  static inline rt::Handle<noscontroller> instance;  // set when its object is created

  rt::Handle<rt::GameObject> _driveCam;  // the camera rig; its animator takes zoomIn / zoomOut
  rt::Handle<rt::GasPedal> _gas;
  rt::Handle<rt::FillImage> _img;  // the gauge

  void awake() override;
  void update() override;
  void onDisable() override;

  void mouseDown();
  void mouseUp();

  bool boosting() const { return nos; }

 private:
  bool nos = false;

  void zoom(const char* trigger);
  void showBoostEffect(bool shown);
  void boostCar(bool on);
};
