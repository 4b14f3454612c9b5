// The state of the game's UI elements. The front end draws them at their layout rectangles and
// feeds clicks, drags and text back through the same operations the scenario runner uses.
#pragma once

#include <string>

#include "platform/core/action.h"
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rt {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // from the bottom-left corner
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Root of a UI tree: its rectangle is the screen, laid out at a reference size and scaled.
class Canvas : public Component {
 public:
  Vec2 referenceSize{1280, 720};
  int sortOrder = 0;
};

// Where an element sits inside its parent's rectangle: anchors as fractions of the parent, then
// an offset and a size in reference pixels, around the pivot.
class RectLayout : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 position{0, 0};  // of the pivot, relative to the anchors' reference point
  Vec2 size{100, 100};  // added to the anchors' span
  Vec2 pivot{0.5f, 0.5f};

  Rect rectIn(const Rect& parent) const;
};

class Label : public Component {
 public:
  std::string text;
  float fontSize = 24;
  Color color = Color::black();
  std::string alignment = "center";  // left, center, right
  bool bold = false;
};

// A plain picture or panel background.
class Image : public Component {
 public:
  Color color = Color::white();
  TextureRef sprite;
};

// A picture drawn partly, from 0 (nothing) to 1 (all); the bars and gauges of the game.
class FillImage : public Component {
 public:
  Color color = Color::white();
  TextureRef sprite;
  std::string direction = "horizontal";  // horizontal, vertical, radial

  float fillAmount() const { return fill_; }
  void setFillAmount(float amount) { fill_ = clamp01(amount); }

 private:
  float fill_ = 1.0f;
};

class Button : public Component {
 public:
  bool interactable = true;
  ActionList onClick;
  Color color = Color{0.95f, 0.95f, 0.95f, 1};

  // A tap or click: runs the bindings when live and interactable; false otherwise.
  bool click();
  void clickOp() { click(); }
};

// A press-and-hold area (the brake pedal, the boost): one list runs on press, one on release.
class PressArea : public Component {
 public:
  ActionList onPress;
  ActionList onRelease;
  bool pressed() const { return pressed_; }
  void press();
  void releasePress();

 private:
  bool pressed_ = false;
};

class Slider : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  ActionList onValueChanged;  // the new value is passed to operations that take a float

  float value() const { return value_; }
  // Clamps to the range; tells the bindings only when the value changed.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;

 private:
  float value_ = 0;
  float clampValue(float v) const;
};

class ScrollBar : public Component {
 public:
  float size = 0.2f;
  ActionList onValueChanged;
  float value() const { return value_; }
  void setValue(float v);
  void setValueWithoutNotify(float v) { value_ = clamp01(v); }

 private:
  float value_ = 0;
};

class TextInput : public Component {
 public:
  std::string placeholder;
  int characterLimit = 0;  // 0: no limit
  ActionList onValueChanged;
  ActionList onEndEdit;  // the final text is passed to operations that take a string

  const std::string& text() const { return text_; }
  void setText(std::string t);
  void setTextWithoutNotify(std::string t);
  // What the player typed, committed (enter or leaving the field).
  void submit(std::string t);

 private:
  std::string text_;
};

// A picture that arrives at run time (downloaded tiles).
class RawImage : public Component {
 public:
  TextureRef texture;
  Color color = Color::white();
};

// Sets the words of the label a scene reference holds; nothing when the label is gone.
inline void setText(const Handle<Label>& label, const std::string& text) {
  if (Label* l = label.get()) l->text = text;
}
// Shows or hides the button a scene reference holds, with its object.
void show(const Handle<Button>& button, bool shown);

}  // namespace rt
