#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace rt {

// ---- Transform ----

namespace {
// Every change of any transform takes the next stamp (main thread only, as every script).
uint64_t gChangeStamp = 0;
uint64_t gHierarchyVersion = 0;
uint64_t gComponentsVersion = 0;
}  // namespace

void Transform::touch() {
  version_ = ++gChangeStamp;
  if (!owner_->moveNoted_ && Engine::exists()) Engine::get().noteMoved(owner_);
}

uint64_t Transform::version() const {
  uint64_t v = version_;
  for (GameObject* p = owner_->parent(); p; p = p->parent())
    v = std::max(v, p->transform().version_);
  return v;
}

// World values are worked out from the parent's, as before, once per change up the chain: the
// same arithmetic on the same inputs, so the same bits, without redoing every ancestor per call.
// Once found good, the values are good as of the newest stamp: asked again before anything moves,
// they are taken without walking up the chain.
const Transform& Transform::world() const {
  if (worldCached_) {
    if (worldStamp_ == gChangeStamp) return *this;
    if (version() <= worldStamp_) {
      worldStamp_ = gChangeStamp;
      return *this;
    }
  }
  GameObject* p = owner_->parent();
  if (p) {
    const Transform& pt = p->transform();
    worldPos_ = pt.transformPoint(pos_);
    worldRot_ = (pt.rotation() * rot_).normalized();
    worldScale_ = rt::scale(pt.lossyScale(), scale_);
  } else {
    worldPos_ = pos_;
    worldRot_ = rot_;
    worldScale_ = scale_;
  }
  worldStamp_ = gChangeStamp;
  worldCached_ = true;
  return *this;
}

void Transform::setLocalPosition(Vec3 p) {
  pos_ = p;
  touch();
}
void Transform::setLocalRotation(Quat q) {
  rot_ = q.normalized();
  touch();
}
void Transform::setLocalScale(Vec3 s) {
  scale_ = s;
  touch();
}

Vec3 Transform::position() const {
  return owner_->parent() ? world().worldPos_ : pos_;
}

Quat Transform::rotation() const {
  return owner_->parent() ? world().worldRot_ : rot_;
}

Vec3 Transform::lossyScale() const {
  return owner_->parent() ? world().worldScale_ : scale_;
}

void Transform::setPosition(Vec3 world) {
  GameObject* p = owner_->parent();
  setLocalPosition(p ? p->transform().inverseTransformPoint(world) : world);
}

void Transform::setRotation(Quat world) {
  GameObject* p = owner_->parent();
  setLocalRotation(p ? p->transform().rotation().inverse() * world : world);
}

Vec3 Transform::transformPoint(Vec3 local) const {
  // position() + rotation() * scale(lossyScale(), local), with the world values looked up once.
  if (!owner_->parent()) return pos_ + rot_ * rt::scale(scale_, local);
  world();
  return worldPos_ + worldRot_ * rt::scale(worldScale_, local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 l = rotation().inverse() * (world - position());
  Vec3 s = lossyScale();
  auto safe = [](float v, float d) { return std::fabs(d) > 1e-12f ? v / d : 0.0f; };
  return {safe(l.x, s.x), safe(l.y, s.y), safe(l.z, s.z)};
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::angleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::rotate(Vec3 eulerDegrees, bool world) {
  Quat q = Quat::euler(eulerDegrees);
  if (world)
    setRotation(q * rotation());
  else
    setLocalRotation(rot_ * q);
}

void Transform::translate(Vec3 delta, bool world) {
  setPosition(position() + (world ? delta : rotation() * delta));
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
  Vec3 f = (worldTarget - position()).normalized();
  if (f.length() < 1e-6f) return;
  Vec3 r = cross(worldUp, f).normalized();
  if (r.length() < 1e-6f) r = Vec3::right();
  Vec3 u = cross(f, r);
  // Rotation matrix with columns r, u, f to a quaternion.
  float m00 = r.x, m11 = u.y, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  setRotation(q.normalized());
}

// ---- GameObject ----

GameObject::~GameObject() {
  // Before the scripts' own destructors run (they are members, freed after this body).
  for (auto& c : components_) c->releaseHandles();
  releaseHandles();
}

void GameObject::setActive(bool shown) {
  if (activeSelf_ == shown) return;
  activeSelf_ = shown;
  if (Engine::exists()) Engine::get().objectActiveChanged(this);
}

void GameObject::setParent(GameObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a loop; refuse quietly, as an editor does
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  hierarchyChanged();
  if (parent) {
    parent->children_.push_back(this);
    scene_ = parent->scene_;
  }
  if (keepWorldPose) {
    transform_.setPosition(wp);
    transform_.setRotation(wr);
  } else {
    transform_.touch();  // the world pose went with the new parent
  }
  if (Engine::exists()) Engine::get().objectActiveChanged(this);
}

uint64_t GameObject::hierarchyVersion() {
  return gHierarchyVersion;
}

void GameObject::hierarchyChanged() {
  ++gHierarchyVersion;
}

uint64_t GameObject::componentsVersion() {
  return gComponentsVersion;
}

void GameObject::componentsChanged() {
  ++gComponentsVersion;
}

GameObject* GameObject::root() {
  GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

GameObject* GameObject::child(size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

GameObject* GameObject::find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto* ch : cur->children_)
      if (ch->name_ == part) {
        next = ch;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

Component* GameObject::attach(std::unique_ptr<Component> c, const TypeInfo& type) {
  return Engine::get().attachComponent(this, std::move(c), type);
}

Component* GameObject::addComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  return attach(type.create(), type);
}

Component* GameObject::getComponent(const TypeInfo& type) const {
  return findComponentOfType(const_cast<GameObject*>(this), type);
}

}  // namespace rt
