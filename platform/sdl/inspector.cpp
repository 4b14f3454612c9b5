/*
 * Shows the scene through Dear ImGui and turns what the user changes into queued edits. draw walks
 * the object tree, then the selected object's transform, components and reflected fields; the
 * widgets work on copies, and the queue methods collect the results in pending_. applyPending
 * carries them out later, so that no edit changes the scene while draw is walking it. Objects and
 * components are held by handles in between, and an edit whose target has gone is dropped.
 */
#include "platform/sdl/inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace rt::desktop {

namespace {

const ImVec4 kHidden{0.55f, 0.55f, 0.58f, 1};
const ImVec4 kError{1.0f, 0.45f, 0.4f, 1};

// Reads the first n entries and ignores any further ones. On false, out may already be partly
// overwritten, so callers must not use it.
bool numbersOf(const Value& v, float* out, size_t n) {
  if (!v.isList() || v.asList().size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!v.asList()[i].isNumber()) return false;
    out[i] = static_cast<float>(v.asList()[i].asNumber());
  }
  return true;
}

Value listOf(const float* f, size_t n) {
  return Value(Value::List(f, f + n));
}

bool isAssetKind(const std::string& t) {
  return t == "sound" || t == "material" || t == "picture";
}

}  // namespace

bool Inspector::setField(Engine& engine, Component& c, std::string_view field, const Value& v,
                         std::string& error) {
  const FieldInfo* f = c.type().field(field);
  if (!f) {
    error = c.type().name + " has no field " + std::string(field);
    return false;
  }
  DecodeContext ctx;
  // Lets a field that refers to another object be given as a path, looked up in the running
  // engine.
  ctx.resolveObject = [&engine](std::string_view path) { return engine.find(path); };
  if (!f->set(static_cast<void*>(&c), v, ctx)) {
    error = c.type().name + "." + std::string(field) + ": " + ctx.error;
    return false;
  }
  return true;
}

// The owner is stored beside the component because applyPending checks it first and names its path
// in the log.
void Inspector::queueField(Component& c, std::string field, Value v) {
  pending_.push_back({Edit::Kind::Field, &c.gameObject(), &c, std::move(field), std::move(v)});
}

void Inspector::queueEnabled(Component& c, bool on) {
  pending_.push_back({Edit::Kind::Enabled, &c.gameObject(), &c, {}, Value(on)});
}

void Inspector::queueShown(GameObject& o, bool shown) {
  pending_.push_back({Edit::Kind::Shown, &o, {}, {}, Value(shown)});
}

void Inspector::queueTransform(GameObject& o, TransformPart part, Vec3 v) {
  Edit e{Edit::Kind::Transform, &o, {}, {}, {}};
  e.part = part;
  e.vec = v;
  pending_.push_back(std::move(e));
}

void Inspector::applyPending() {
  // The batch is moved out first: an edit queued while these are applied lands in pending_ for the
  // next call instead of disturbing this loop. The clear makes sure the moved-from vector is
  // empty.
  auto edits = std::move(pending_);
  pending_.clear();
  for (auto& e : edits) {
    GameObject* o = e.object.get();
    if (!o) continue;  // destroyed since
    switch (e.kind) {
      case Edit::Kind::Field: {
        Component* c = e.component.get();
        // A component can go while its object stays; the edit is then dropped and error_ keeps its
        // text.
        if (!c) break;
        std::string why;
        if (setField(engine_, *c, e.field, e.value, why)) {
          // Only field edits touch error_, so a message stays up until a later field edit
          // succeeds.
          error_.clear();
        } else {
          error_ = why;
          Log::error("inspector: " + o->path() + ": " + why);
        }
        break;
      }
      case Edit::Kind::Enabled:
        if (Component* c = e.component.get()) c->setEnabled(e.value.asBool());
        break;
      case Edit::Kind::Shown:
        o->setActive(e.value.asBool());
        break;
      case Edit::Kind::Transform: {
        Transform& t = o->transform();
        if (e.part == TransformPart::Position) t.setLocalPosition(e.vec);
        if (e.part == TransformPart::Rotation) t.setLocalEulerAngles(e.vec);
        if (e.part == TransformPart::Scale) t.setLocalScale(e.vec);
        break;
      }
    }
  }
}

void Inspector::draw() {
  if (!visible) return;
  ImGui::SetNextWindowPos({12, 12}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({430, 620}, ImGuiCond_FirstUseEver);
  char title[128];
  // ImGui takes the window's identity from what follows ###, so the window keeps its place and
  // size while the scene name and frame time change.
  std::snprintf(title, sizeof title, "Inspector - %s - %.1f ms###inspector",
                engine_.activeScene().c_str(), frameMs);
  // False when the window is collapsed, for one; End is still owed. The title bar's close button
  // clears visible.
  if (!ImGui::Begin(title, &visible)) {
    ImGui::End();
    return;
  }
  ImGui::Text("%zu objects", engine_.objects().size());
  // The tree takes 42% of the height left, so 500 pixels give it 210, and the details get the
  // rest.
  ImGui::BeginChild("tree", {0, ImGui::GetContentRegionAvail().y * 0.42f}, true);
  for (GameObject* root : engine_.roots()) drawTree(*root);
  ImGui::EndChild();
  if (!error_.empty()) ImGui::TextColored(kError, "%s", error_.c_str());
  ImGui::BeginChild("details");
  if (GameObject* o = selected_.get())
    drawDetails(*o);
  else
    ImGui::TextDisabled("Pick an object in the tree.");
  ImGui::EndChild();
  ImGui::End();
}

void Inspector::drawTree(GameObject& o) {
  // The address keeps the fixed labels below distinct for each object, even between siblings of
  // the same name.
  ImGui::PushID(&o);
  bool shown = o.activeSelf();
  if (ImGui::Checkbox("##shown", &shown)) queueShown(o, shown);
  ImGui::SameLine();
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  // live() is asked again for the pop, and the two answers must agree to keep the colour stack
  // balanced. They do because the checkbox above only queues its change.
  if (!o.live()) ImGui::PushStyleColor(ImGuiCol_Text, kHidden);
  bool open = ImGui::TreeNodeEx("node", flags, "%s", o.name().c_str());
  if (!o.live()) ImGui::PopStyleColor();
  // A click on the arrow opens or closes the branch without changing the selection.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &o;
  if (open) {
    for (GameObject* child : o.children()) drawTree(*child);
    ImGui::TreePop();
  }
  ImGui::PopID();
}

void Inspector::drawDetails(GameObject& o) {
  ImGui::TextUnformatted(o.path().c_str());
  ImGui::TextDisabled("tag %s%s", o.tag().c_str(), o.live() ? "" : "  (not live)");
  Transform& t = o.transform();
  // DragFloat3 writes three floats starting at &p.x, so this relies on Vec3 holding x, y and z in
  // a row.
  Vec3 p = t.localPosition(), r = t.localEulerAngles(), s = t.localScale();
  if (ImGui::DragFloat3("position", &p.x, 0.05f)) queueTransform(o, TransformPart::Position, p);
  if (ImGui::DragFloat3("rotation", &r.x, 0.5f)) queueTransform(o, TransformPart::Rotation, r);
  if (ImGui::DragFloat3("scale", &s.x, 0.01f)) queueTransform(o, TransformPart::Scale, s);
  int index = 0;
  // The index tells apart two components of the same class, whose widgets would otherwise share
  // IDs.
  for (auto& c : o.components()) drawComponent(*c, index++);
}

void Inspector::drawComponent(Component& c, int index) {
  ImGui::PushID(index);
  ImGui::Separator();
  bool on = c.enabled();
  if (ImGui::Checkbox("##enabled", &on)) queueEnabled(c, on);
  ImGui::SameLine();
  if (ImGui::TreeNodeEx("script", ImGuiTreeNodeFlags_DefaultOpen, "%s", c.type().name.c_str())) {
    for (const FieldInfo* f : c.type().allFields()) drawField(c, *f);
    ImGui::TreePop();
  }
  ImGui::PopID();
}

// The widget is chosen by the declared kind and the value's actual type together: an int field
// whose value is no number falls through to the read-only text at the end.
void Inspector::drawField(Component& c, const FieldInfo& f) {
  Value v = f.get(static_cast<const void*>(&c));
  const std::string& kind = f.typeName;
  const char* label = f.name.c_str();
  ImGui::PushID(label);
  if (kind == "bool" && v.isBool()) {
    bool b = v.asBool();
    if (ImGui::Checkbox(label, &b)) queueField(c, f.name, Value(b));
  } else if (kind == "int" && v.isNumber()) {
    int i = static_cast<int>(v.asNumber());
    if (ImGui::InputInt(label, &i)) queueField(c, f.name, Value(i));
  } else if (kind == "float" && v.isNumber()) {
    float x = static_cast<float>(v.asNumber());
    if (ImGui::DragFloat(label, &x, 0.05f)) queueField(c, f.name, Value(x));
  } else if (kind == "string" && v.isString()) {
    std::string s = v.asString();
    // Typing alone queues nothing; only Enter does, so half-typed text never reaches the
    // component.
    if (ImGui::InputText(label, &s, ImGuiInputTextFlags_EnterReturnsTrue))
      queueField(c, f.name, Value(s));
  } else if ((kind == "vector2" || kind == "vector3" || kind == "rotation") && v.isList()) {
    float x[3] = {0, 0, 0};
    size_t n = kind == "vector2" ? 2 : 3;
    if (numbersOf(v, x, n)) {
      bool changed =
          n == 2 ? ImGui::DragFloat2(label, x, 0.05f) : ImGui::DragFloat3(label, x, 0.05f);
      // The list goes back with the length it was read at: two numbers for a vector2, three for
      // the others.
      if (changed) queueField(c, f.name, listOf(x, n));
    }
  } else if (kind == "colour" && v.isList()) {
    float x[4] = {1, 1, 1, 1};
    // Needs all four channels; the flag shows them as fractions rather than 0 to 255.
    if (numbersOf(v, x, 4) && ImGui::ColorEdit4(label, x, ImGuiColorEditFlags_Float))
      queueField(c, f.name, listOf(x, 4));
  } else if (isAssetKind(kind)) {
    // Asset names: typed in, looked up in the catalogue when Enter is pressed.
    std::string s = v.isString() ? v.asString() : std::string();
    if (ImGui::InputText(label, &s, ImGuiInputTextFlags_EnterReturnsTrue))
      queueField(c, f.name, s.empty() ? Value() : Value(s));
  } else {
    std::string text = v.toString();
    // Longer text is cut to 237 characters plus three dots, 240 in all.
    if (text.size() > 240) text = text.substr(0, 237) + "...";
    ImGui::TextDisabled("%s", label);
    ImGui::SameLine();
    ImGui::TextWrapped("%s", text.c_str());
  }
  ImGui::PopID();
}

}  // namespace rt::desktop
