// How objects look, as state: renderers with a mesh, material and colour, cameras, the light,
// and animators that take triggers. The front end draws from these.
#pragma once

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace rt {

class Renderer : public Component {
 public:
  std::string mesh =
      "box";  // box, cylinder, sphere, plane, car, wheel, cone, arrow, or a mesh file
  MaterialRef material;
  Color color = Color::white();  // multiplied with the material's colour
  Vec3 size{1, 1, 1};            // the mesh's extent before the object's scale
  bool castShadows = true;

  Color finalColor() const;
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  int depth = 0;  // the live camera with the highest depth draws
  Color background{0.5f, 0.7f, 0.9f, 1};
};

class Light : public Component {
 public:
  Color color = Color::white();
  float intensity = 1;
  Color ambient{0.35f, 0.35f, 0.4f, 1};
};

// Animation state machine, as far as the game drives it: switched on and off as a component,
// triggers and flags by name. What it shows is the front end's business.
class Animator : public Component {
 public:
  std::string state;  // the clip it starts in

  void setTrigger(std::string name);
  void resetTrigger(std::string name);
  bool hasTrigger(std::string_view name) const;
  void setBool(std::string name, bool value);
  bool getBool(std::string_view name) const;
  // Every trigger ever set, in order, for tests and transcripts.
  const std::vector<std::string>& triggerLog() const { return triggerLog_; }

 private:
  std::vector<std::string> pending_;
  std::vector<std::string> triggerLog_;
  std::vector<std::pair<std::string, bool>> bools_;
};

}  // namespace rt
