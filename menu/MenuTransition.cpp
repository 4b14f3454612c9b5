#include "menu/MenuTransition.h"

#include <algorithm>

#include "platform/core/time.h"

namespace {

// Fast at first, settling gently: the panel is nearly in place well before the time is up.
float easeOut(float t) {
  const float u = 1 - t;
  return 1 - u * u * u;
}

}  // namespace

void MenuTransition::onEnable() {
  const bool first = !shownBefore_;
  shownBefore_ = true;
  if (running_) finish();
  if ((first && !animateFirstShow) || !(duration > 0)) {
    if (rt::Image* c = curtain.get()) c->gameObject().setActive(false);
    return;
  }
  if (rt::Image* f = fade.get()) fadeRest_ = f->color.a;
  if (rt::Image* c = curtain.get()) c->gameObject().setActive(true);
  running_ = true;
  elapsed_ = 0;
  apply(0);
}

void MenuTransition::onDisable() {
  if (running_) finish();
}

void MenuTransition::update() {
  if (!running_) return;
  // A stopped clock cannot run an entrance; the panel is shown as it ends.
  if (rt::Time::timeScale() <= 0) {
    finish();
    return;
  }
  elapsed_ += rt::Time::deltaTime();
  if (elapsed_ >= duration) {
    finish();
    return;
  }
  apply(easeOut(elapsed_ / duration));
}

bool MenuTransition::kept(const rt::GameObject& child) const {
  // The dimming and the curtain cover the panel wherever its content is.
  if (const rt::Image* f = fade.get(); f && &f->gameObject() == &child) return true;
  if (const rt::Image* c = curtain.get(); c && &c->gameObject() == &child) return true;
  return std::any_of(keep.begin(), keep.end(),
                     [&](const rt::Handle<rt::GameObject>& k) { return k.get() == &child; });
}

void MenuTransition::apply(float eased) {
  // The content carries the offset as a difference, so a script that moves a child meanwhile
  // keeps its own change.
  const rt::Vec2 offset{slide.x * (1 - eased), slide.y * (1 - eased)};
  const rt::Vec2 step{offset.x - applied_.x, offset.y - applied_.y};
  applied_ = offset;
  for (rt::GameObject* child : gameObject().children()) {
    if (kept(*child)) continue;
    if (auto* layout = child->getComponent<rt::RectLayout>()) {
      layout->position.x += step.x;
      layout->position.y += step.y;
    }
  }
  if (rt::Image* f = fade.get()) f->color.a = fadeRest_ * (fadeFrom + (1 - fadeFrom) * eased);
  if (rt::Image* c = curtain.get()) c->color.a = curtainAlpha * (1 - eased);
}

void MenuTransition::finish() {
  apply(1);
  applied_ = {0, 0};
  running_ = false;
  if (rt::Image* f = fade.get()) f->color.a = fadeRest_;
  if (rt::Image* c = curtain.get()) {
    c->color.a = curtainAlpha;
    c->gameObject().setActive(false);
  }
}

RT_REFLECT(MenuTransition, rt::Component) {
  t.field("duration", &MenuTransition::duration);
  t.field("slide", &MenuTransition::slide);
  t.field("keep", &MenuTransition::keep);
  t.field("fade", &MenuTransition::fade);
  t.field("fadeFrom", &MenuTransition::fadeFrom);
  t.field("curtain", &MenuTransition::curtain);
  t.field("curtainAlpha", &MenuTransition::curtainAlpha);
  t.field("animateFirstShow", &MenuTransition::animateFirstShow);
}
