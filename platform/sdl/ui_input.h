// The pointer and the keyboard on the game's UI: a press on a button clicks it when let go over
// it, a press-and-hold area is held while the pointer is down, sliders and scroll bars follow a
// drag, and a text input takes typing until Enter or a press elsewhere commits it. Everything goes
// through the elements' own operations (Button::click, PressArea::press, Slider::setValue,
// TextInput::submit), the same ones the scenario runner uses.
//
// Calls take the layout of this moment; run them between frames.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/sdl/ui_layout.h"

namespace rt::desktop {

enum class EditKey { Backspace, Enter, Escape };

class UiInput {
 public:
  // True when the press landed on the UI, so the game must not see it as a touch.
  bool pointerDown(const std::vector<UiNode>& nodes, Vec2 p);
  void pointerMove(const std::vector<UiNode>& nodes, Vec2 p);
  void pointerUp(const std::vector<UiNode>& nodes, Vec2 p);
  void textTyped(std::string_view utf8);
  // True when a focused text input took the key.
  bool editKey(EditKey key);

  bool typing() const { return focused() != nullptr; }
  TextInput* focused() const;
  const std::string& editText() const { return edit_; }
  Vec2 pointer() const { return pointer_; }
  bool pointerHeld() const { return held_; }
  // What the pointer pressed, for the pressed look.
  const GameObject* pressedObject() const { return pressedObject_.get(); }
  // Leaves a text input that is no longer live or enabled, without committing it.
  void forgetVanished();

  // The node under `p` that takes the pointer, topmost first, or null.
  static const UiNode* hit(const std::vector<UiNode>& nodes, Vec2 p);
  // The control that handles a press on `p`: the hit node or its nearest ancestor with one.
  static const UiNode* handlerAt(const std::vector<UiNode>& nodes, Vec2 p);

 private:
  Vec2 pointer_;
  bool held_ = false;
  Handle<GameObject> pressedObject_;
  Handle<Button> pressedButton_;
  Handle<PressArea> pressedArea_;
  Handle<Slider> draggedSlider_;
  Handle<ScrollBar> draggedScroll_;
  float scrollGrab_ = 0;  // where on the handle the drag took it, 0..1 of the handle
  Handle<TextInput> focused_;
  std::string edit_;

  void focus(TextInput* input);
  void commit();
  void dragTo(const std::vector<UiNode>& nodes, Vec2 p);
};

// Where a scroll bar's handle sits within its rectangle.
ScreenRect scrollHandleRect(const ScrollBar& bar, const ScreenRect& track);

}  // namespace rt::desktop
