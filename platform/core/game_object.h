// Scene objects: name, tag, shown flag, hierarchy, transform and an ordered list of components.
// An object is live when it and all its ancestors are shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rt {

class GameObject;

// Position, rotation and scale relative to the parent. World values are derived on request.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  Vec3 localPosition() const { return pos_; }
  Quat localRotation() const { return rot_; }
  Vec3 localScale() const { return scale_; }
  Vec3 localEulerAngles() const { return rot_.eulerAngles(); }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setPosition(Vec3 world);
  void setRotation(Quat world);
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  // Moves and turns the object about a world axis through a world point.
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  // Turns by Euler degrees, about local axes (world = false) or world axes.
  void rotate(Vec3 eulerDegrees, bool world = false);
  void translate(Vec3 delta, bool world = false);
  void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

  // Raised on every change of this transform or an ancestor's (and on a new parent), so physics
  // can tell a script moved it: the newest change stamp along the chain, never repeated. A change
  // also puts the object on the engine's list of moved objects (Engine::takeMoved).
  uint64_t version() const;

  GameObject& gameObject() const { return *owner_; }

 private:
  GameObject* owner_;
  Vec3 pos_{};
  Quat rot_{};
  Vec3 scale_{1, 1, 1};
  uint64_t version_ = 0;  // the change stamp of this transform's last change
  // World values as of worldStamp_, good while no transform up the chain has changed since.
  mutable bool worldCached_ = false;
  mutable uint64_t worldStamp_ = 0;
  mutable Vec3 worldPos_{};
  mutable Quat worldRot_{};
  mutable Vec3 worldScale_{1, 1, 1};
  friend class GameObject;
  void touch();
  const Transform& world() const;
};

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return live_; }
  bool live() const { return live_; }
  // Showing wakes and enables what becomes live at once; start follows before its next frame call.
  void setActive(bool shown);

  GameObject* parent() const { return parent_; }
  // This object is `root` or lies somewhere under it.
  bool isWithin(const GameObject* root) const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (o == root) return true;
    return false;
  }
  // Keeps the world pose by default, like dragging an object onto another in the editor.
  void setParent(GameObject* parent, bool keepWorldPose = true);
  GameObject* root();
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t index) const;
  const std::vector<GameObject*>& children() const { return children_; }
  // A descendant by a path of names separated by '/', e.g. "Panel/Buttons/Start".
  GameObject* find(std::string_view path) const;
  // Full path from the scene root, for messages.
  std::string path() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  template <class T, class... Args>
  T* addComponent(Args&&... args);
  Component* addComponent(const TypeInfo& type);
  template <class T>
  T* getComponent() const;
  Component* getComponent(const TypeInfo& type) const;
  template <class T>
  T* getComponentInChildren(bool includeHidden = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeHidden = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  int scene() const { return scene_; }
  uint64_t creationIndex() const { return creation_; }

  // Raised whenever any object is put under a parent or taken from one, so a search that follows
  // parents (isWithin) may keep its answers while it stays the same. Main thread only.
  static uint64_t hierarchyVersion();
  // Raised whenever any object gains or loses a component, likewise for getComponent's answers.
  static uint64_t componentsVersion();

 private:
  friend class Engine;
  friend class Transform;
  GameObject() : transform_(this) {}
  static void hierarchyChanged();
  static void componentsChanged();
  Component* attach(std::unique_ptr<Component> c, const TypeInfo& type);

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool live_ = false;
  bool held_ = false;       // being built by the loader: not live until released
  bool moveNoted_ = false;  // on the engine's list of objects moved since physics last looked
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  int scene_ = 0;
  uint64_t creation_ = 0;
};

}  // namespace rt

#include "platform/core/reflect.h"

namespace rt {

template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  return static_cast<T*>(attach(std::move(c), typeOf<T>()));
}

template <class T>
T* GameObject::getComponent() const {
  for (auto& c : components_)
    if (T* t = componentAs<T>(c.get())) return t;
  return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeHidden) const {
  if (!includeHidden && !live_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto* ch : children_)
    if (auto* t = ch->getComponentInChildren<T>(includeHidden)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeHidden) const {
  std::vector<T*> out;
  auto walk = [&](auto& self, const GameObject* o) -> void {
    if (!includeHidden && !o->live_) return;
    for (auto& c : o->components_)
      if (T* t = componentAs<T>(c.get())) out.push_back(t);
    for (auto* ch : o->children_) self(self, ch);
  };
  walk(walk, this);
  return out;
}

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

inline Transform& Component::transform() const {
  return owner_->transform();
}
inline const std::string& Component::name() const {
  return owner_->name();
}

// Shows or hides the object a scene reference holds; a reference whose object is gone, or was
// never set, does nothing.
inline void show(const Handle<GameObject>& object, bool shown) {
  if (GameObject* o = object.get()) o->setActive(shown);
}

}  // namespace rt
