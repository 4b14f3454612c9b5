/*
 * Flattens the live canvases into one list of nodes with window rectangles, in drawing order.
 * layoutUi collects the outermost enabled canvases, sorts them, and sends a Walker down each,
 * which adds an object before its children and hands them its rectangle and turn. Code that looks
 * for the topmost node reads the list backwards, so this order must hold. The nodes carry raw
 * pointers and are good only while their objects and components exist.
 */
#include "platform/sdl/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace rt::desktop {

namespace {

template <class T>
T* enabledComponent(const GameObject& o) {
  T* c = o.getComponent<T>();
  return c && c->enabled() ? c : nullptr;
}

bool underAnotherCanvas(const GameObject& o) {
  // A nested canvas is reached by the walk of the outer one; starting from it as well would list
  // its elements twice.
  for (GameObject* p = o.parent(); p; p = p->parent())
    if (enabledComponent<Canvas>(*p)) return true;
  return false;
}

struct Walker {
  std::vector<UiNode>& out;
  Vec2 window;
  float scale;

  // `r` is in the canvas's reference pixels, from the bottom-left corner. `turned` / `turn`: the
  // ancestors' turn, if any.
  void visit(GameObject& o, const Rect& r, bool turned = false, ScreenTurn turn = {}) {
    UiNode n;
    n.object = &o;
    n.scale = scale;
    // Flips from bottom-up to top-down: at scale 1.5 in a window 720 high, y 10 and height 50 give
    // a top of 720 - 60 * 1.5 = 630.
    n.rect = {r.x * scale, window.y - (r.y + r.h) * scale, std::max(r.w, 0.0f) * scale,
              std::max(r.h, 0.0f) * scale};
    // The canvas itself is the screen: only the elements below it turn.
    float degrees = o.getComponent<Canvas>() ? 0.0f : o.transform().localEulerAngles().z;
    degrees = std::fmod(degrees, 360.0f);
    // Angles within a rounding error of a full turn, such as 359.9999, count as unturned.
    if (std::abs(degrees) > 1e-3f && std::abs(std::abs(degrees) - 360.0f) > 1e-3f) {
      Vec2 centre{n.rect.x + n.rect.w * 0.5f, n.rect.y + n.rect.h * 0.5f};
      ScreenTurn own = ScreenTurn::about(centre, degrees);
      // The element's own turn goes first, about its centre as laid out, and the ancestors' turn
      // then carries the result along.
      turn = turned ? turn.after(own) : own;
      turned = true;
    }
    n.turned = turned;
    n.turn = turn;
    n.image = enabledComponent<Image>(o);
    n.fill = enabledComponent<FillImage>(o);
    n.raw = enabledComponent<RawImage>(o);
    n.label = enabledComponent<Label>(o);
    n.button = enabledComponent<Button>(o);
    n.press = enabledComponent<PressArea>(o);
    n.slider = enabledComponent<Slider>(o);
    n.scroll = enabledComponent<ScrollBar>(o);
    n.input = enabledComponent<TextInput>(o);
    out.push_back(n);
    for (GameObject* child : o.children()) {
      if (!child->live()) continue;
      auto* layout = enabledComponent<RectLayout>(*child);
      // Without an enabled RectLayout a child fills its parent's rectangle.
      visit(*child, layout ? layout->rectIn(r) : r, turned, turn);
    }
  }
};

}  // namespace

ScreenTurn ScreenTurn::after(const ScreenTurn& f) const {
  return {a * f.a + b * f.c, a * f.b + b * f.d,        c * f.a + d * f.c,
          c * f.b + d * f.d, a * f.tx + b * f.ty + tx, c * f.tx + d * f.ty + ty};
}

ScreenTurn ScreenTurn::about(Vec2 centre, float degrees) {
  const float t = degrees * kPi / 180.0f, cs = std::cos(t), sn = std::sin(t);
  // Window y grows downwards, so counter-clockwise on screen is (x, y) -> (x cos + y sin,
  // -x sin + y cos) about the centre.
  ScreenTurn r{cs, sn, -sn, cs, 0, 0};
  // The shift that leaves the centre in place: for (100, 50) and 90 degrees, tx is 50 and ty is
  // 150, and (100, 50) maps to itself.
  r.tx = centre.x - (cs * centre.x + sn * centre.y);
  r.ty = centre.y - (-sn * centre.x + cs * centre.y);
  return r;
}

bool UiNode::blocksPointer() const {
  if (handlesPointer()) return true;
  return (image && image->color.a > 0) || (fill && fill->color.a > 0) ||
         (raw && raw->color.a > 0) || (label && label->color.a > 0 && !label->text.empty());
}

float canvasScale(Vec2 ref, Vec2 window) {
  if (!(ref.x > 0) || !(ref.y > 0)) return 1.0f;
  // The smaller ratio wins: 1280 x 720 in a 1600 x 720 window gives min(1.25, 1) = 1.
  return std::min(window.x / ref.x, window.y / ref.y);
}

void layoutUi(const Engine& engine, Vec2 window, std::vector<UiNode>& out) {
  out.clear();
  std::vector<Canvas*> canvases;
  for (auto& o : engine.objects()) {
    if (!o->live()) continue;
    if (auto* c = enabledComponent<Canvas>(*o); c && !underAnotherCanvas(*o)) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (Canvas* c : canvases) {
    Vec2 ref = c->referenceSize;
    if (!(ref.x > 0) || !(ref.y > 0)) {
      Log::error("canvas \"" + c->gameObject().path() + "\": reference size must be positive; " +
                 "using 1280 x 720");
      // Written back to the canvas, so the next layout finds a valid size and does not log again.
      c->referenceSize = ref = {1280, 720};
    }
    float s = canvasScale(ref, window);
    if (!(s > 0)) continue;  // a window with no area
    Walker w{out, window, s};
    // The root covers the whole window, not just the reference area, so spare width or height goes
    // to the layout.
    w.visit(c->gameObject(), Rect{0, 0, window.x / s, window.y / s});
  }
}

}  // namespace rt::desktop
