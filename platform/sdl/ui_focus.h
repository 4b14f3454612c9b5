// The menus without a mouse: a focus ring that the keyboard or a pad moves over the buttons of
// the top-most panel, and presses them with. A panel is a child of a canvas's root (or the root
// itself, for buttons placed on it directly); the top-most one is the last drawn that holds a
// button the pointer could press now (live, interactable, and not wholly covered by things drawn
// over it). Its buttons are taken in reading order: rows from the top, left to right within a row.
//
// A panel with a press-and-hold area (the pedals) is the driving screen: there the arrow keys and
// the pad keep driving, and only Tab moves the focus (see Frontend).
#pragma once

#include <vector>

#include "platform/core/handle.h"
#include "platform/sdl/ui_layout.h"

namespace rt::desktop {

struct FocusPanel {
  GameObject* panel = nullptr;         // null: no button can be pressed
  std::vector<const UiNode*> buttons;  // in reading order
  bool driving = false;                // holds a press-and-hold area
};

FocusPanel focusPanel(const std::vector<UiNode>& nodes);

// The panel's button that takes the pad's B (or Backspace): one named "BackButton", "CloseButton"
// or "NoButton", or else the first whose name starts with the word "Back", "Close" or "No"
// ("CloseWindowButton", "Close"). Null if none.
const UiNode* backButton(const FocusPanel& panel);

enum class FocusMove { Next, Previous, Up, Down, Left, Right };

class UiFocus {
 public:
  // Follows this moment's layout: a focused button that has gone, or belongs to a panel no longer
  // on top, hands the focus to the top panel's first button; the ring hides when the top panel
  // becomes the driving screen, so that steering is not mistaken for choosing.
  void sync(const std::vector<UiNode>& nodes);
  // Shows the ring (on the first button, or the last for Previous, when it was hidden) or moves
  // it. Next and Previous follow the reading order and wrap; the directions go to the nearest
  // button that way, and along the reading order where there is none. False without a button.
  bool move(const std::vector<UiNode>& nodes, FocusMove m);
  // Clicks the focused button. False when the ring is hidden or the click did nothing.
  bool press(const std::vector<UiNode>& nodes);
  // Clicks the top panel's back button, with or without the ring. False if it has none.
  bool back(const std::vector<UiNode>& nodes);
  void hide() { shown_ = false; }

  bool shown() const { return shown_; }
  // The node the ring is drawn around, or null.
  const UiNode* focused(const std::vector<UiNode>& nodes) const;
  const GameObject* focusedObject() const { return object_.get(); }

 private:
  Handle<GameObject> object_;
  Handle<GameObject> panel_;
  bool shown_ = false;
};

}  // namespace rt::desktop
