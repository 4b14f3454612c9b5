#include "platform/sdl/ui_layout.h"

#include <algorithm>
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
  for (GameObject* p = o.parent(); p; p = p->parent())
    if (enabledComponent<Canvas>(*p)) return true;
  return false;
}

struct Walker {
  std::vector<UiNode>& out;
  Vec2 window;
  float scale;

  // `r` is in the canvas's reference pixels, from the bottom-left corner.
  void visit(GameObject& o, const Rect& r) {
    UiNode n;
    n.object = &o;
    n.scale = scale;
    n.rect = {r.x * scale, window.y - (r.y + r.h) * scale, std::max(r.w, 0.0f) * scale,
              std::max(r.h, 0.0f) * scale};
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
      visit(*child, layout ? layout->rectIn(r) : r);
    }
  }
};

}  // namespace

bool UiNode::blocksPointer() const {
  if (handlesPointer()) return true;
  return (image && image->color.a > 0) || (fill && fill->color.a > 0) ||
         (raw && raw->color.a > 0) || (label && label->color.a > 0 && !label->text.empty());
}

float canvasScale(Vec2 ref, Vec2 window) {
  if (!(ref.x > 0) || !(ref.y > 0)) return 1.0f;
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
      c->referenceSize = ref = {1280, 720};
    }
    float s = canvasScale(ref, window);
    if (!(s > 0)) continue;  // a window with no area
    Walker w{out, window, s};
    w.visit(c->gameObject(), Rect{0, 0, window.x / s, window.y / s});
  }
}

}  // namespace rt::desktop
