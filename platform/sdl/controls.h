// The keyboard and gamepad map, in one table: what each key does, the rt::Input button it holds
// for the scripts, and the on-screen control it works, so that a key and a tap on the screen do
// the same thing. The help overlay lists this same table.
//
// The mouse on the empty screen is a finger: a drag becomes one moving touch (MouseTouch).
#pragma once

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <array>
#include <cstdint>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace rt {
class Engine;
class Button;
class PressArea;
}  // namespace rt

namespace rt::desktop {

enum class ControlKind {
  Held,        // an input button held as long as the key; a bound PressArea is pressed
  Tap,         // an input button held as long as the key; a bound Button is clicked on the press
  SteerLeft,   // the "steer" axis towards -1
  SteerRight,  // towards +1
  Help,        // window: the help overlay
  Inspector,   // window: the debug inspector
  Fullscreen,  // window: full screen and back
};

struct KeyBinding {
  const char* keys;  // as the help overlay names them
  SDL_Keycode key;
  SDL_Keycode key2;  // a second key, or SDLK_UNKNOWN
  bool key2WithAlt;  // the second key counts only with Alt held (Alt+Enter)
  SDL_GameControllerButton pad;
  const char* padName;  // as the help overlay names the pad button, or ""
  ControlKind kind;
  const char* input;  // the rt::Input button the scripts read, or null
  // The on-screen control to work: a Button whose onClick calls this operation (Tap), or a
  // PressArea whose onPress does (Held). Null: none.
  const char* op;
  const char* what;  // for the help overlay
};

inline constexpr int kKeyBindings = 15;
extern const std::array<KeyBinding, kKeyBindings> kKeyMap;

// Analogue pad controls, listed in the help overlay after the table.
inline constexpr const char* kPadAnalogueHelp =
    "Pad: left stick steers, right trigger accelerates, left trigger brakes";
// Menus without a mouse, listed in the help overlay last.
inline constexpr std::array<const char*, 3> kMenuHelp = {
    "Menus: Tab / Shift+Tab or arrows move the ring, Enter or Space presses, Backspace goes back",
    "Pad in menus: D-pad or left stick moves, A presses, B goes back",
    "While driving the keys drive: Tab shows the ring on the driving buttons, Enter presses"};
inline constexpr float kStickDeadZone = 0.15f;
inline constexpr float kTriggerHeld = 0.25f;  // a trigger pressed this far holds its button

// The binding a key press (with its modifiers) stands for, or null.
const KeyBinding* bindingForKey(SDL_Keycode key, uint16_t mod);
bool isWindowControl(const KeyBinding& b);

// The first live, enabled Button whose onClick calls `op` (and can be clicked), or null.
Button* buttonBoundTo(const Engine& engine, const char* op);
// The first live, enabled PressArea whose onPress calls `op`, or null.
PressArea* pressAreaBoundTo(const Engine& engine, const char* op);

class Controls {
 public:
  // A key went down (not a repeat). Returns the binding it matched, or null; window-level kinds
  // are left to the caller.
  const KeyBinding* keyDown(Engine& engine, SDL_Keycode key, uint16_t mod);
  void keyUp(Engine& engine, SDL_Keycode key);
  const KeyBinding* padButton(Engine& engine, SDL_GameControllerButton button, bool down);
  void padAxis(SDL_GameControllerAxis axis, float value);  // value -1..1 (triggers 0..1)
  // Lets go of everything (focus lost, the player starts typing, the pad is unplugged).
  void releaseAll(Engine& engine);
  // Writes the held buttons and the axes into rt::Input; once before every frame.
  void apply() const;

  bool held(const KeyBinding& b) const;

 private:
  std::array<bool, kKeyBindings> keyHeld_{};
  std::array<bool, kKeyBindings> padHeld_{};
  std::array<Handle<PressArea>, kKeyBindings> pressed_{};
  float stickX_ = 0, throttle_ = 0, brake_ = 0;

  void press(Engine& engine, int index);
  void release(int index);
};

// A mouse drag on the empty screen, reported to the game as a single touch.
class MouseTouch {
 public:
  void press(Vec2 p);  // window points from the top-left
  void move(Vec2 p);
  void release(Vec2 p);
  bool down() const { return down_; }
  // Hands this frame's touch to rt::Input; `height` turns it to the bottom-left origin the game
  // counts from.
  void apply(float height);

 private:
  Vec2 pos_, reported_;
  bool down_ = false, began_ = false, ended_ = false, reporting_ = false;
};

}  // namespace rt::desktop
