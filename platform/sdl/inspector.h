// The debug inspector (F1): the scene's objects as a tree, and the selected object's transform
// and scripts with every field of the reflection table, editable. Edits are queued while the
// widgets are drawn and take effect between frames, through the same FieldInfo::set a scene file
// uses, so the scene reacts exactly as if the file had said so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/value.h"

namespace rt {
class Engine;
class GameObject;
class Component;
struct FieldInfo;
}  // namespace rt

namespace rt::desktop {

class Inspector {
 public:
  explicit Inspector(Engine& engine) : engine_(engine) {}

  bool visible = false;
  // Frame time shown in the title, in milliseconds.
  float frameMs = 0;

  // The Dear ImGui widgets; call between ImGui::NewFrame and ImGui::Render.
  void draw();
  // The queued edits take effect, in the order they were made.
  void applyPending();

  enum class TransformPart { Position, Rotation, Scale };
  void queueField(Component& c, std::string field, Value v);
  void queueEnabled(Component& c, bool on);
  void queueShown(GameObject& o, bool shown);
  void queueTransform(GameObject& o, TransformPart part, Vec3 v);

  void select(GameObject* o) { selected_ = o; }
  GameObject* selected() const { return selected_.get(); }
  // The last edit that did not take, for the panel; empty when the last one did.
  const std::string& lastError() const { return error_; }

  // Sets a field by name now. False, with `error`, when the class has no such field or the value
  // does not fit it (the field is left as it was).
  static bool setField(Engine& engine, Component& c, std::string_view field, const Value& v,
                       std::string& error);

 private:
  struct Edit {
    enum class Kind { Field, Enabled, Shown, Transform } kind;
    Handle<GameObject> object;
    Handle<Component> component;
    std::string field;
    Value value;
    TransformPart part = TransformPart::Position;
    Vec3 vec;
  };
  Engine& engine_;
  Handle<GameObject> selected_;
  std::vector<Edit> pending_;
  std::string error_;

  void drawTree(GameObject& o);
  void drawDetails(GameObject& o);
  void drawComponent(Component& c, int index);
  void drawField(Component& c, const FieldInfo& f);
};

}  // namespace rt::desktop
