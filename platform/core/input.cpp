/*
 * Keeps one process-wide table of buttons, axes and touches that the writers fill and game code
 * polls by name. Button edges are latched by setHeld and stay readable until endFrame clears them,
 * so a frame's input has to be written before its readers run, and endFrame has to come after
 * them. Nothing here locks.
 */
#include "platform/core/input.h"

#include <algorithm>
#include <map>

#include "platform/core/math.h"

namespace rt {

namespace {
struct ButtonState {
  bool held = false, pressed = false, released = false;
};
struct State {
  std::map<std::string, ButtonState, std::less<>> buttons;
  std::map<std::string, float, std::less<>> axes;
  std::vector<Touch> touches;
  Input::Device device = Input::Device::Keyboard;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

Input::Device Input::device() {
  return state().device;
}
void Input::setDevice(Device d) {
  state().device = d;
}

bool Input::held(std::string_view b) {
  auto it = state().buttons.find(b);
  return it != state().buttons.end() && it->second.held;
}
bool Input::pressed(std::string_view b) {
  auto it = state().buttons.find(b);
  return it != state().buttons.end() && it->second.pressed;
}
bool Input::released(std::string_view b) {
  auto it = state().buttons.find(b);
  return it != state().buttons.end() && it->second.released;
}
// An axis that was never set reads 0, and asking for it does not create an entry.
float Input::axis(std::string_view n) {
  auto it = state().axes.find(n);
  return it == state().axes.end() ? 0.0f : it->second;
}

// Edges come from comparing with the stored level, so repeating a press raises pressed once. Down
// then up before endFrame leaves pressed and released both true with held false, so a quick tap is
// still seen.
void Input::setHeld(std::string_view b, bool down) {
  auto& s = state().buttons[std::string(b)];
  if (down && !s.held) s.pressed = true;
  if (!down && s.held) s.released = true;
  s.held = down;
}

void Input::setAxis(std::string_view n, float v) {
  state().axes[std::string(n)] = clampf(v, -1.0f, 1.0f);
}

const std::vector<Touch>& Input::touches() {
  return state().touches;
}
void Input::setTouches(std::vector<Touch> t) {
  state().touches = std::move(t);
}

void Input::endFrame() {
  for (auto& [_, s] : state().buttons) s.pressed = s.released = false;
  auto& t = state().touches;
  // Ended touches are dropped only here, which lets readers see that phase first; the rest stay as
  // Stationary until setTouches replaces them.
  t.erase(std::remove_if(t.begin(), t.end(),
                         [](const Touch& x) { return x.phase == Touch::Phase::Ended; }),
          t.end());
  for (auto& x : t) {
    x.delta = {};
    x.phase = Touch::Phase::Stationary;
  }
}

void Input::reset() {
  state() = State{};
}

}  // namespace rt
