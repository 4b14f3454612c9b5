/*
 * Turns pointer and key events into operations on the UI's controls. pointerDown resolves a point
 * to one control through handlerAt and remembers it in a handle; pointerMove passes drags to
 * dragTo, and pointerUp clicks or releases and then drops those handles. No layout is kept between
 * calls, so a drag looks its control's node up again each time and follows it if it moves. Typed
 * text gathers in edit_, goes to the focused field after each change and is submitted by commit().
 */
#include "platform/sdl/ui_input.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace rt::desktop {

namespace {

const UiNode* nodeOf(const std::vector<UiNode>& nodes, const GameObject* o) {
  for (auto& n : nodes)
    if (n.object == o) return &n;
  return nullptr;
}

bool horizontal(const ScreenRect& r) {
  return r.w >= r.h;
}

// Position along a control, 0..1: left to right, or bottom to top.
float along(const ScreenRect& r, Vec2 p) {
  if (horizontal(r)) return r.w > 0 ? clamp01((p.x - r.x) / r.w) : 0.0f;
  // Window y grows downwards, hence the flip: in a rectangle at y 100 with height 200, a pointer
  // at y 150 gives (100 + 200 - 150) / 200 = 0.75.
  return r.h > 0 ? clamp01((r.y + r.h - p.y) / r.h) : 0.0f;
}

size_t lastCodePointStart(const std::string& s) {
  size_t i = s.size();
  while (i > 0) {
    --i;
    // UTF-8 continuation bytes have the top bits 10. For the two bytes C3 A9, A9 is passed over
    // and C3 stops the walk, so Backspace removes the whole code point.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) break;
  }
  return i;
}

}  // namespace

ScreenRect scrollHandleRect(const ScrollBar& bar, const ScreenRect& t) {
  float size = clamp01(bar.size);
  float v = clamp01(bar.value());
  if (horizontal(t)) {
    float w = t.w * size;
    return {t.x + (t.w - w) * v, t.y, w, t.h};
  }
  float h = t.h * size;
  // Value 1 is the top: with a track 200 high and size 0.25, the handle is 50 high and sits 0
  // below the top at value 1, 150 at value 0.
  return {t.x, t.y + (t.h - h) * (1 - v), t.w, h};
}

const UiNode* UiInput::hit(const std::vector<UiNode>& nodes, Vec2 p) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (it->blocksPointer() && it->rect.contains(p)) return &*it;
  return nullptr;
}

// Climbing from the hit node lets a caption pass its press to the button above it. A plain panel
// gives null here although hit() finds it.
const UiNode* UiInput::handlerAt(const std::vector<UiNode>& nodes, Vec2 p) {
  const UiNode* n = hit(nodes, p);
  for (const GameObject* o = n ? n->object : nullptr; o; o = o->parent()) {
    const UiNode* at = o == n->object ? n : nodeOf(nodes, o);
    if (!at) break;  // left the canvas
    if (at->handlesPointer()) return at;
  }
  return nullptr;
}

TextInput* UiInput::focused() const {
  return focused_.get();
}

void UiInput::focus(TextInput* input) {
  // Pressing the field already being edited must not submit it.
  if (focused_.get() == input) return;
  commit();
  focused_ = input;
  edit_ = input ? input->text() : std::string();
}

void UiInput::commit() {
  TextInput* f = focused_.get();
  // Focus is dropped before submit() runs, so typing() is already false during that call.
  focused_.reset();
  if (f) f->submit(edit_);
  edit_.clear();
}

void UiInput::forgetVanished() {
  TextInput* f = focused_.get();
  if (f && !f->isActiveAndEnabled()) {
    focused_.reset();
    edit_.clear();
  }
}

bool UiInput::pointerDown(const std::vector<UiNode>& nodes, Vec2 p) {
  pointer_ = p;
  held_ = true;
  const UiNode* target = handlerAt(nodes, p);
  bool onUi = hit(nodes, p) != nullptr;
  if (!target || target->input == nullptr) commit();  // pressing elsewhere leaves the field
  // A bare panel still returns true, which keeps the press from the game beneath it.
  if (!target) return onUi;
  pressedObject_ = target->object;
  if (target->input) {
    focus(target->input);
  } else if (target->button) {
    // A button that is not interactable swallows the press, but nothing is stored for pointerUp to
    // click.
    if (target->button->interactable) pressedButton_ = target->button;
  } else if (target->press) {
    pressedArea_ = target->press;
    target->press->press();
  } else if (target->slider) {
    draggedSlider_ = target->slider;
    dragTo(nodes, p);
  } else if (target->scroll) {
    ScreenRect handle = scrollHandleRect(*target->scroll, target->rect);
    if (handle.contains(p)) {
      scrollGrab_ = horizontal(target->rect) ? (handle.w > 0 ? (p.x - handle.x) / handle.w : 0.5f)
                                             : (handle.h > 0 ? (p.y - handle.y) / handle.h : 0.5f);
    } else {
      scrollGrab_ = 0.5f;  // a press on the track brings the handle's middle there
    }
    draggedScroll_ = target->scroll;
    dragTo(nodes, p);
  }
  return true;
}

void UiInput::dragTo(const std::vector<UiNode>& nodes, Vec2 p) {
  if (Slider* s = draggedSlider_.get()) {
    if (const UiNode* n = nodeOf(nodes, &s->gameObject()))
      s->setValue(s->minValue + (s->maxValue - s->minValue) * along(n->rect, p));
  }
  if (ScrollBar* b = draggedScroll_.get()) {
    const UiNode* n = nodeOf(nodes, &b->gameObject());
    if (!n) return;
    const ScreenRect& t = n->rect;
    float size = clamp01(b->size);
    if (horizontal(t)) {
      float free = t.w * (1 - size);
      // Takes off the grab offset so the handle does not jump. On a track at 0, 200 wide with size
      // 0.25, a handle at 40 pressed at 50 has a grab of 0.2; start is 50 - 0.2 * 50 = 40, where
      // it was.
      float start = p.x - scrollGrab_ * t.w * size;
      b->setValue(free > 0 ? clamp01((start - t.x) / free) : 0.0f);
    } else {
      float free = t.h * (1 - size);
      float top = p.y - scrollGrab_ * t.h * size;
      b->setValue(free > 0 ? clamp01(1 - (top - t.y) / free) : 0.0f);
    }
  }
}

void UiInput::pointerMove(const std::vector<UiNode>& nodes, Vec2 p) {
  pointer_ = p;
  if (held_) dragTo(nodes, p);
}

void UiInput::pointerUp(const std::vector<UiNode>& nodes, Vec2 p) {
  pointer_ = p;
  held_ = false;
  if (Button* b = pressedButton_.get()) {
    // A click is a press and a release on the same button; sliding off it cancels.
    const UiNode* under = handlerAt(nodes, p);
    if (under && under->button == b) b->click();
  }
  // Released wherever the pointer is, so sliding off an area cannot leave it held.
  if (PressArea* a = pressedArea_.get()) a->releasePress();
  pressedButton_.reset();
  pressedArea_.reset();
  draggedSlider_.reset();
  draggedScroll_.reset();
  pressedObject_.reset();
}

void UiInput::textTyped(std::string_view utf8) {
  TextInput* f = focused_.get();
  if (!f || utf8.empty()) return;
  int limit = f->characterLimit;
  // Text that would pass the limit is refused whole, not cut; a limit of 0 or less means none.
  if (limit > 0 && edit_.size() + utf8.size() > static_cast<size_t>(limit)) return;
  edit_ += utf8;
  f->setText(edit_);
}

bool UiInput::editKey(EditKey key) {
  TextInput* f = focused_.get();
  if (!f) return false;
  switch (key) {
    case EditKey::Backspace:
      if (!edit_.empty()) {
        edit_.erase(lastCodePointStart(edit_));
        f->setText(edit_);
      }
      break;
    case EditKey::Enter:
    // Escape keeps the edit just as Enter does; there is no way back to the earlier text here.
    case EditKey::Escape:
      commit();
      break;
  }
  return true;
}

}  // namespace rt::desktop
