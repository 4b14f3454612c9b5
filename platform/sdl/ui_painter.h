// Draws the game's UI with Dear ImGui's draw lists as a plain 2D renderer: panels, text, buttons
// with their hover, pressed and greyed looks, fill bars and gauges, sliders, scroll bars, the text
// input and pictures, each at its laid-out rectangle. Also the help overlay listing the key map.
#pragma once

#include <vector>

#include "platform/sdl/fonts.h"
#include "platform/sdl/textures.h"
#include "platform/sdl/ui_input.h"
#include "platform/sdl/ui_layout.h"

struct ImDrawList;

namespace rt::desktop {

class UiPainter {
 public:
  UiPainter(const Fonts& fonts, TextureCache& textures) : fonts_(fonts), textures_(textures) {}

  // `time` in seconds drives the text caret's blink.
  void paint(const std::vector<UiNode>& nodes, const UiInput& input, ImDrawList* list, double time);
  // The keyboard and pad focus: a ring around the focused button, clear of its edges.
  void paintFocus(ImDrawList* list, const UiNode& focused, double time);
  void paintHelp(ImDrawList* list, Vec2 window);

 private:
  const Fonts& fonts_;
  TextureCache& textures_;

  void picture(ImDrawList* dl, const UiNode& n, Color color, const TextureRef& sprite);
  void fill(ImDrawList* dl, const UiNode& n);
  void button(ImDrawList* dl, const UiNode& n, bool hover, bool pressed);
  void face(ImDrawList* dl, const UiNode& n, Color base, bool sunk);
  void slider(ImDrawList* dl, const UiNode& n);
  void scrollBar(ImDrawList* dl, const UiNode& n);
  void textInput(ImDrawList* dl, const UiNode& n, const UiInput& input, double time);
  void label(ImDrawList* dl, const UiNode& n);
};

}  // namespace rt::desktop
