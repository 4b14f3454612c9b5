/*
 * Combines renderer colours, keeps the animator's triggers and flags, and registers component
 * members by name for reflection. Animator state sits in small vectors searched from the front,
 * and the functions here only record it.
 */
#include "platform/core/look.h"

#include <algorithm>

namespace rt {

// Without a material the colour passes through unchanged, as white is the neutral factor. Alpha
// multiplies too: 0.5 and 0.5 give 0.25.
Color Renderer::finalColor() const {
  Color m = material ? material->color : Color::white();
  return {m.r * color.r, m.g * color.g, m.b * color.b, m.a * color.a};
}

// Setting the same trigger twice logs it twice but leaves one pending entry. The log takes its
// copy first, because the name is moved from afterwards.
void Animator::setTrigger(std::string name) {
  triggerLog_.push_back(name);
  if (!hasTrigger(name)) pending_.push_back(std::move(name));
}

void Animator::resetTrigger(std::string name) {
  pending_.erase(std::remove(pending_.begin(), pending_.end(), name), pending_.end());
}

bool Animator::hasTrigger(std::string_view name) const {
  return std::find(pending_.begin(), pending_.end(), name) != pending_.end();
}

void Animator::setBool(std::string name, bool value) {
  // Overwriting in place keeps one entry per name, which getBool relies on because it returns the
  // first match.
  for (auto& [n, v] : bools_)
    if (n == name) {
      v = value;
      return;
    }
  bools_.emplace_back(std::move(name), value);
}

bool Animator::getBool(std::string_view name) const {
  for (auto& [n, v] : bools_)
    if (n == name) return v;
  return false;
}

RT_REFLECT(Renderer, Component) {
  t.field("mesh", &Renderer::mesh);
  t.field("material", &Renderer::material);
  t.field("color", &Renderer::color);
  t.field("size", &Renderer::size);
  t.field("castShadows", &Renderer::castShadows);
}

RT_REFLECT(Camera, Component) {
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("nearClip", &Camera::nearClip);
  t.field("farClip", &Camera::farClip);
  t.field("depth", &Camera::depth);
  t.field("background", &Camera::background);
}

RT_REFLECT(Light, Component) {
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("ambient", &Light::ambient);
}

RT_REFLECT(Animator, Component) {
  t.field("state", &Animator::state);
  t.op("setTrigger", &Animator::setTrigger);
}

}  // namespace rt
