// Player input as the game reads it: named buttons (held, pressed this frame, released this
// frame), named axes from -1 to 1, and touches. The front end and the scenario runner write it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace rt {

struct Touch {
  enum class Phase { Began, Moved, Stationary, Ended };
  int id = 0;
  Vec2 position;  // pixels from the bottom-left corner
  Vec2 delta;     // since the last frame
  Phase phase = Phase::Began;
};

class Input {
 public:
  // What the player last drove with, so that on-screen hints can name its keys or buttons. The
  // mouse on the screen counts as a finger.
  enum class Device { Keyboard, Pad, Touch };
  static Device device();
  static void setDevice(Device d);

  static bool held(std::string_view button);
  static bool pressed(std::string_view button);
  static bool released(std::string_view button);
  static float axis(std::string_view name);

  static void setHeld(std::string_view button, bool down);
  static void setAxis(std::string_view name, float value);

  static const std::vector<Touch>& touches();
  static void setTouches(std::vector<Touch> touches);

  // Clears the pressed and released edges; the engine calls it at the end of every frame.
  static void endFrame();
  static void reset();
};

}  // namespace rt
