// A script for the front end's tests: it answers to the operations the on-screen controls call
// and counts what reached it.
#pragma once

#include <string>

#include "platform/core/engine.h"

namespace rt::desktop::test {

class FrontProbe : public Component {
 public:
  int belt = 0, other = 0, pauses = 0, down = 0, up = 0, boostDown = 0, boostUp = 0, clicks = 0;
  int changes = 0;
  float value = 0;
  std::string name;
  float speed = 0;  // metres per second along +Z, moved every frame

  void seatBeltDone() { ++belt; }
  void otherButton() { ++other; }
  void Pause() { ++pauses; }
  void pointerDown() { ++down; }
  void pointerUp() { ++up; }
  void mouseDown() { ++boostDown; }
  void mouseUp() { ++boostUp; }
  void bump() { ++clicks; }
  void setValue(float v) {
    value = v;
    ++changes;
  }
  void setName(std::string s) { name = std::move(s); }
  void update() override;
};

}  // namespace rt::desktop::test
