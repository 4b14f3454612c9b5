/*
 * Places UI elements and carries out the state changes behind the widgets. The value and text
 * setters tidy the input first, store it next and run the bound actions last, and then only if the
 * stored value changed; the WithoutNotify variants store silently. The reflection blocks expose
 * the members by name: writing a value or text property takes the silent path, while the setValue
 * and submit ops run the bindings.
 */
#include "platform/ui/ui.h"

#include <cmath>

#include "platform/core/game_object.h"

namespace rt {

// The anchors' span plus size gives the extent; the pivot is placed within the span and the corner
// is stepped back from it. The default layout in a 1280x720 parent at the origin has an empty span
// at (640, 360) and gives {590, 310, 100, 100}. Anchors from 0 to 1 with size -20 give the parent
// less 10 on each side.
Rect RectLayout::rectIn(const Rect& p) const {
  float ax0 = p.x + p.w * anchorMin.x, ay0 = p.y + p.h * anchorMin.y;
  float ax1 = p.x + p.w * anchorMax.x, ay1 = p.y + p.h * anchorMax.y;
  float w = (ax1 - ax0) + size.x, h = (ay1 - ay0) + size.y;
  float px = ax0 + (ax1 - ax0) * pivot.x + position.x;
  float py = ay0 + (ay1 - ay0) * pivot.y + position.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

bool Button::click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  invokeAll(onClick);
  return true;
}

void PressArea::press() {
  if (pressed_ || !isActiveAndEnabled()) return;
  // Set before the bindings run, so a binding that presses again is turned away.
  pressed_ = true;
  invokeAll(onPress);
}

// Does not ask whether the area is active, so a hold can still end after the area is disabled.
// Each press that took effect gets at most one onRelease.
void PressArea::releasePress() {
  if (!pressed_) return;
  pressed_ = false;
  invokeAll(onRelease);
}

float Slider::clampValue(float v) const {
  // The bounds may be given in either order.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN and both infinities become the lower bound.
  v = clampf(std::isfinite(v) ? v : lo, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
  float nv = clampValue(v);
  if (nv == value_) return;
  value_ = nv;
  invokeAll(onValueChanged, Value(value_));
}

void Slider::setValueWithoutNotify(float v) {
  value_ = clampValue(v);
}

float Slider::normalizedValue() const {
  // Also holds for a reversed range: from 10 to 0, a value of 7.5 gives 0.25. An empty range gives
  // 0 instead of dividing by zero.
  return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void ScrollBar::setValue(float v) {
  float nv = clamp01(std::isfinite(v) ? v : 0.0f);
  if (nv == value_) return;
  value_ = nv;
  invokeAll(onValueChanged, Value(value_));
}

void TextInput::setText(std::string t) {
  // Cut before comparing: with a limit of 3 and "abc" stored, "abcd" becomes "abc" and no binding
  // runs. The limit counts bytes.
  if (characterLimit > 0 && static_cast<int>(t.size()) > characterLimit) t.resize(characterLimit);
  if (t == text_) return;
  text_ = std::move(t);
  invokeAll(onValueChanged, Value(text_));
}

void TextInput::setTextWithoutNotify(std::string t) {
  if (characterLimit > 0 && static_cast<int>(t.size()) > characterLimit) t.resize(characterLimit);
  text_ = std::move(t);
}

void TextInput::submit(std::string t) {
  setText(std::move(t));
  // Runs even when the text did not change, and after onValueChanged when it did. It passes the
  // stored text, which the limit may have shortened.
  invokeAll(onEndEdit, Value(text_));
}

RT_REFLECT(Canvas, Component) {
  t.field("referenceSize", &Canvas::referenceSize);
  t.field("sortOrder", &Canvas::sortOrder);
}

RT_REFLECT(RectLayout, Component) {
  t.field("anchorMin", &RectLayout::anchorMin);
  t.field("anchorMax", &RectLayout::anchorMax);
  t.field("position", &RectLayout::position);
  t.field("size", &RectLayout::size);
  t.field("pivot", &RectLayout::pivot);
}

RT_REFLECT(Label, Component) {
  t.field("text", &Label::text);
  t.field("fontSize", &Label::fontSize);
  t.field("color", &Label::color);
  t.field("alignment", &Label::alignment);
  t.field("bold", &Label::bold);
}

RT_REFLECT(Image, Component) {
  t.field("color", &Image::color);
  t.field("sprite", &Image::sprite);
}

RT_REFLECT(Button, Component) {
  t.field("interactable", &Button::interactable);
  t.op("click", &Button::clickOp);
  t.field("onClick", &Button::onClick);
  t.field("color", &Button::color);
}

RT_REFLECT(PressArea, Component) {
  t.op("press", &PressArea::press);
  t.op("release", &PressArea::releasePress);
  t.field("onPress", &PressArea::onPress);
  t.field("onRelease", &PressArea::onRelease);
}

RT_REFLECT(FillImage, Component) {
  t.field("color", &FillImage::color);
  t.field("sprite", &FillImage::sprite);
  t.field("direction", &FillImage::direction);
  t.property("fillAmount", &FillImage::fillAmount, &FillImage::setFillAmount);
}

RT_REFLECT(Slider, Component) {
  t.field("minValue", &Slider::minValue);
  t.field("maxValue", &Slider::maxValue);
  t.field("wholeNumbers", &Slider::wholeNumbers);
  // The value is clamped against the bounds held at the moment of writing.
  t.property("value", &Slider::value, &Slider::setValueWithoutNotify);
  t.field("onValueChanged", &Slider::onValueChanged);
  t.op("setValue", &Slider::setValue);
}

RT_REFLECT(ScrollBar, Component) {
  t.field("size", &ScrollBar::size);
  t.property("value", &ScrollBar::value, &ScrollBar::setValueWithoutNotify);
  t.field("onValueChanged", &ScrollBar::onValueChanged);
  t.op("setValue", &ScrollBar::setValue);
}

RT_REFLECT(TextInput, Component) {
  t.field("placeholder", &TextInput::placeholder);
  t.field("characterLimit", &TextInput::characterLimit);
  t.property("text", &TextInput::text, &TextInput::setTextWithoutNotify);
  t.field("onValueChanged", &TextInput::onValueChanged);
  t.field("onEndEdit", &TextInput::onEndEdit);
  t.op("submit", &TextInput::submit);
}

RT_REFLECT(RawImage, Component) {
  t.field("texture", &RawImage::texture);
  t.field("color", &RawImage::color);
}

void show(const Handle<Button>& button, bool shown) {
  if (Button* b = button.get()) b->gameObject().setActive(shown);
}

}  // namespace rt
