// Where every live UI element sits on the window this frame: each live Canvas (lowest sortOrder
// first) and its live descendants, parents before children, later siblings over earlier ones.
// Pure data, so tests can check it without a window.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui.h"

namespace rt {
class Engine;
class GameObject;
}  // namespace rt

namespace rt::desktop {

// In window points, from the top-left corner (the way the mouse and Dear ImGui count).
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// A turn of the plane in window points: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct ScreenTurn {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  // This turn after `first`.
  ScreenTurn after(const ScreenTurn& first) const;
  // Counter-clockwise on screen by `degrees` about `centre`, as a z rotation turns a UI element.
  static ScreenTurn about(Vec2 centre, float degrees);
};

struct UiNode {
  GameObject* object = nullptr;
  ScreenRect rect;  // as laid out, before any turn
  // An element turned by its own z rotation or an ancestor's (a prize wheel and the labels on
  // it) is drawn through `turn`; `rect` stays where the layout put it (clicks go by the rect).
  bool turned = false;
  ScreenTurn turn;
  float scale = 1;  // window points per reference pixel of its canvas (font sizes, outlines)
  // The element's enabled components; null where it has none.
  Image* image = nullptr;
  FillImage* fill = nullptr;
  RawImage* raw = nullptr;
  Label* label = nullptr;
  Button* button = nullptr;
  PressArea* press = nullptr;
  Slider* slider = nullptr;
  ScrollBar* scroll = nullptr;
  TextInput* input = nullptr;

  bool handlesPointer() const { return button || press || slider || scroll || input; }
  // Takes the pointer: a control, or anything visibly drawn (a panel over a button hides it from
  // clicks, as on a phone; a button's caption is part of the button). Fully transparent pictures
  // and empty labels let the pointer through.
  bool blocksPointer() const;
};

// Reference pixels to window points: the whole reference area fits the window.
float canvasScale(Vec2 referenceSize, Vec2 window);

// Fills `out` with the live elements in drawing order. `window` is the window size in points.
void layoutUi(const Engine& engine, Vec2 window, std::vector<UiNode>& out);

}  // namespace rt::desktop
