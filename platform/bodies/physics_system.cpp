/*
 * Keeps a physics world and the game's components in agreement. Components report being enabled,
 * disabled or destroyed to the current system, which gives colliders and bodies a numeric key,
 * holds them by handle and queues colliders for placing. Each fixed step then runs in a set order:
 * queued and moved components are pushed into the world, the world steps, the poses of dynamic
 * bodies are written back, and contacts are handed to scripts. Transform version numbers tell a
 * script's move from the system's own write-back. Setters on a body act on the live world body
 * when there is one.
 */
#include "platform/bodies/physics_system.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"

namespace rt {

namespace {
// The system that component callbacks and setters reach. While it is null they leave the world
// alone, so components also work with no physics running.
PhysicsSystem* gCurrent = nullptr;

// Physics comes with every engine the app or a test makes through EngineSystems.
const SystemRegistration kRegister("physics", 0,
                                   [](Engine& e) { return std::make_unique<PhysicsSystem>(e); });

phys::ForceMode toPhys(ForceMode m) {
  switch (m) {
    case ForceMode::Force:
      return phys::ForceMode::Force;
    case ForceMode::Acceleration:
      return phys::ForceMode::Acceleration;
    case ForceMode::Impulse:
      return phys::ForceMode::Impulse;
    case ForceMode::VelocityChange:
      return phys::ForceMode::VelocityChange;
  }
  // Reached only by a value outside the enumerators, which then counts as a plain force.
  return phys::ForceMode::Force;
}

// Every live, enabled script of an object, called safely while the calls change things.
template <class F>
void toScripts(GameObject* o, F&& call) {
  if (!o || !o->live()) return;
  // Handles are gathered first because a call may add or remove components and upset a walk over
  // the list. Each target is checked again just before its call, so a script disabled by an
  // earlier one is skipped.
  std::vector<Handle<Component>> targets;
  for (auto& c : o->components())
    if (c->isActiveAndEnabled()) targets.emplace_back(c.get());
  for (auto& h : targets)
    if (Component* c = h.get(); c && c->isActiveAndEnabled()) call(*c);
}
}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine) {
  gCurrent = this;
  engine_.watchMoves(true);
}

PhysicsSystem::~PhysicsSystem() {
  // A newer system may have become current in the meantime; it must stay so.
  if (gCurrent == this) gCurrent = nullptr;
  engine_.watchMoves(false);
  // Components that outlive the system must not reach into a dead world.
  for (auto& [_, h] : colliders_)
    if (Collider* c = h.get()) c->id_ = {};
  for (auto& [_, h] : bodies_)
    if (Rigidbody* b = h.get()) b->id_ = {};
}

PhysicsSystem* PhysicsSystem::current() {
  return gCurrent;
}

// Contacts and ray hits carry keys, not pointers. An unknown key or a collider that has since died
// gives null, so callers must check.
Collider* PhysicsSystem::colliderByKey(uint64_t key) const {
  auto it = colliders_.find(key);
  return it == colliders_.end() ? nullptr : it->second.get();
}

Rigidbody* PhysicsSystem::bodyByKey(uint64_t key) const {
  auto it = bodies_.find(key);
  return it == bodies_.end() ? nullptr : it->second.get();
}

// ---- Components report in ----

void PhysicsSystem::colliderEnabled(Collider* c) {
  // Zero means no key yet. The key is handed out once and survives hiding and showing.
  if (!c->key_) {
    c->key_ = nextKey_++;
    colliders_[c->key_] = c;
  }
  dirty_.emplace_back(c);
}

void PhysicsSystem::colliderDisabled(Collider* c) {
  // The world collider is only switched off. Enabling queues the component, and place() then swaps
  // in a fresh collider instead of switching this one back on.
  if (world_.alive(c->id_)) world_.setColliderEnabled(c->id_, false);
}

void PhysicsSystem::colliderDestroyed(Collider* c) {
  // It may already have left the world, when its body was destroyed first and took it along.
  if (world_.alive(c->id_)) world_.removeCollider(c->id_);
  c->id_ = {};
  colliders_.erase(c->key_);
}

void PhysicsSystem::bodyEnabled(Rigidbody* b) {
  if (!b->key_) {
    b->key_ = nextKey_++;
    bodies_[b->key_] = b;
  }
  Transform& t = b->transform();
  if (!world_.alive(b->id_)) {
    phys::BodyDesc d;
    // A kinematic body gets at least a tiny mass: mass 0 is made with 0.001, mass 5 with 5. A
    // dynamic body's mass goes in unchanged.
    d.mass = b->kinematic_ ? std::max(b->mass_, 0.001f) : b->mass_;
    d.kinematic = b->kinematic_;
    d.position = t.position();
    d.rotation = t.rotation();
    d.drag = b->drag_;
    d.angularDrag = b->angularDrag;
    d.useGravity = b->useGravity;
    d.canSleep = b->canSleep;
    d.friction = b->friction;
    // Bits that name no axis are dropped before narrowing to a byte. A value of 5 is 1 + 4, so it
    // locks x and z.
    d.lockRotation = static_cast<uint8_t>(b->lockRotation & phys::kAxisAll);
    d.lockPosition = static_cast<uint8_t>(b->lockPosition & phys::kAxisAll);
    d.user = b->key_;
    b->id_ = world_.createBody(d);
  } else {
    // The world body survived being disabled, so only its pose is taken again. The settings read
    // in the other branch keep the values it was made with.
    world_.setBodyEnabled(b->id_, true);
    world_.setPosition(b->id_, t.position());
    world_.setRotation(b->id_, t.rotation());
  }
  b->syncedVersion_ = t.version();
  // Colliders below it that were placed as static scenery now move with it.
  markSubtreeDirty(&b->gameObject());
}

void PhysicsSystem::bodyDisabled(Rigidbody* b) {
  if (world_.alive(b->id_)) world_.setBodyEnabled(b->id_, false);
}

void PhysicsSystem::bodyDestroyed(Rigidbody* b) {
  if (world_.alive(b->id_)) world_.destroyBody(b->id_);  // takes its colliders along
  b->id_ = {};
  bodies_.erase(b->key_);
  // The colliders that went with the body need new ones. At the next sync they join the next live
  // body above them or become static scenery.
  markSubtreeDirty(&b->gameObject());
}

void PhysicsSystem::markSubtreeDirty(GameObject* o) {
  for (auto& c : o->components())
    if (auto* col = componentAs<Collider>(c.get()); col && col->isActiveAndEnabled())
      dirty_.emplace_back(col);
  for (GameObject* k : o->children()) markSubtreeDirty(k);
}

// ---- Before the step ----

void PhysicsSystem::place(Collider* c) {
  // The nearest enabled body wins, starting at the collider's own object and going up through the
  // parents.
  Rigidbody* body = nullptr;
  for (GameObject* o = &c->gameObject(); o && !body; o = o->parent())
    if (auto* rb = o->getComponent<Rigidbody>();
        rb && rb->isActiveAndEnabled() && world_.alive(rb->id_))
      body = rb;
  const Transform& t = c->transform();
  phys::ColliderDesc d = c->shape();
  Vec3 s = t.lossyScale();
  // A mirrored scale must not give a negative extent: half extent 1 at scale -3 becomes 3. Mesh
  // vertices below keep the sign, so the surface is really mirrored.
  d.halfExtents = {std::fabs(d.halfExtents.x * s.x), std::fabs(d.halfExtents.y * s.y),
                   std::fabs(d.halfExtents.z * s.z)};
  for (auto& v : d.vertices) v = scale(v, s);
  // The centre is scaled, then rotated, then moved. Centre x 1 at scale 2 on an unrotated object
  // at x 5 lands at x 7.
  Vec3 worldPos = t.position() + t.rotation() * scale(c->center, s);
  Quat worldRot = t.rotation();
  if (body) {
    const Transform& bt = body->transform();
    // The world pose is turned into the body's space. With the body unrotated at x 4, a collider
    // at x 7 gets local x 3. The body's scale is not divided out, because the extents already hold
    // the full world scale.
    Quat inv = bt.rotation().inverse();
    d.position = inv * (worldPos - bt.position());
    d.rotation = (inv * worldRot).normalized();
  } else {
    d.position = worldPos;
    d.rotation = worldRot;
  }
  d.trigger = c->isTrigger;
  d.layers = static_cast<uint32_t>(c->layers);
  d.mask = static_cast<uint32_t>(c->mask);
  d.user = c->key_;
  // A collider is replaced, not edited, so a change of shape, scale or body takes this one path.
  // The key stays the same, so later events still find the component.
  if (world_.alive(c->id_)) world_.removeCollider(c->id_);
  c->id_ = world_.addCollider(body ? body->id_ : phys::BodyId{}, d);
  c->body_ = body;
  c->syncedVersion_ = t.version();
}

void PhysicsSystem::syncIn() {
  // The queue is emptied before the walk, so anything queued while placing waits for the next sync
  // and cannot disturb the loop.
  auto dirty = std::move(dirty_);
  dirty_.clear();
  for (auto& h : dirty)
    if (Collider* c = h.get(); c && c->isActiveAndEnabled()) place(c);
  // Only what moved since the last step, and what hangs below it: still scenery costs nothing.
  engine_.takeMoved(moved_);
  // An object may be visited twice, once for itself and once below a moved parent. The second
  // visit finds the versions equal and does nothing.
  for (GameObject* o : moved_) followMoves(o);
}

void PhysicsSystem::followMoves(GameObject* o) {
  for (auto& comp : o->components()) {
    if (auto* b = componentAs<Rigidbody>(comp.get())) {
      if (!b->isActiveAndEnabled() || !world_.alive(b->id_)) continue;
      const Transform& t = b->transform();
      if (t.version() != b->syncedVersion_) {  // a script moved it: physics follows
        world_.setPosition(b->id_, t.position());
        world_.setRotation(b->id_, t.rotation());
        b->syncedVersion_ = t.version();
      }
    } else if (auto* c = componentAs<Collider>(comp.get())) {
      // A collider on a body is carried by that body, so only static ones are placed again here.
      if (c->body_ || !c->isActiveAndEnabled() || !world_.alive(c->id_)) continue;
      if (c->transform().version() != c->syncedVersion_) place(c);
    }
  }
  for (GameObject* k : o->children()) followMoves(k);
}

// ---- After the step ----

void PhysicsSystem::syncOut() {
  for (auto& [_, h] : bodies_) {
    Rigidbody* b = h.get();
    // Kinematic bodies are left out: their transform leads and physics follows it.
    if (!b || !b->isActiveAndEnabled() || b->kinematic_ || !world_.alive(b->id_)) continue;
    Transform& t = b->transform();
    t.setPosition(world_.position(b->id_));
    t.setRotation(world_.rotation(b->id_));
    // Taken after both writes. Otherwise the next sync would mistake this write-back for a
    // script's move and push the pose in again.
    b->syncedVersion_ = t.version();
  }
}

void PhysicsSystem::dispatch() {
  // A copy: scripts show, hide and create things while we walk.
  std::vector<phys::ContactEvent> events = world_.events();
  for (const auto& e : events) {
    // Handles, because a script called for this event or an earlier one may destroy either
    // collider.
    Handle<Collider> self(colliderByKey(e.selfUser));
    Handle<Collider> other(colliderByKey(e.otherUser));
    if (!self || !other) continue;
    // Whatever was hidden by an earlier call of this step gets nothing more.
    if (!self->isActiveAndEnabled() || !other->isActiveAndEnabled()) continue;
    GameObject* selfObj = &self->gameObject();
    Rigidbody* selfBody = self->attachedRigidbody();
    GameObject* selfBodyObj = selfBody ? &selfBody->gameObject() : nullptr;
    GameObject* otherObj = &other->gameObject();
    Rigidbody* otherBody = other->attachedRigidbody();
    GameObject* otherBodyObj = otherBody ? &otherBody->gameObject() : nullptr;

    // An object that holds both the collider and its body is called once, not twice.
    auto both = [](GameObject* a, GameObject* b, auto&& call) {
      toScripts(a, call);
      if (b && b != a) toScripts(b, call);
    };
    switch (e.kind) {
      case phys::EventKind::TriggerEnter:
      case phys::EventKind::TriggerStay:
      case phys::EventKind::TriggerExit: {
        auto hook = e.kind == phys::EventKind::TriggerEnter  ? &Component::onTriggerEnter
                    : e.kind == phys::EventKind::TriggerStay ? &Component::onTriggerStay
                                                             : &Component::onTriggerExit;
        // The other collider is looked up again for each script, since the previous one may have
        // destroyed it.
        both(selfObj, selfBodyObj, [&](Component& c) {
          if (Collider* o = other.get()) (c.*hook)(*o);
        });
        // Two triggers make two pairs, each with its own event: the other side hears this
        // pair only when it is solid.
        if (other && !other->isTrigger && self && self->isActiveAndEnabled())
          both(otherObj, otherBodyObj, [&](Component& c) {
            // The roles are swapped: when a car enters a volume, the volume's scripts get the
            // car's collider and the car's scripts get the volume's.
            if (Collider* s = self.get()) (c.*hook)(*s);
          });
        break;
      }
      case phys::EventKind::CollisionEnter: {
        Collision col;
        // A hit on a part reports the whole: striking a collider on a car's child object names the
        // car's body object. Only the scripts on the self side are called for this event.
        col.gameObject = otherBodyObj ? otherBodyObj : otherObj;
        col.collider = other.get();
        col.ownCollider = self.get();
        both(selfObj, selfBodyObj, [&](Component& c) {
          if (other) c.onCollisionEnter(col);
        });
        break;
      }
      // The end of a solid contact reaches no script.
      case phys::EventKind::CollisionExit:
        break;
    }
  }
}

// Syncing in first lets the step see what scripts changed. Writing back before dispatch lets
// contact scripts read the poses after the step.
void PhysicsSystem::fixedStep(float dt) {
  syncIn();
  world_.step(dt);
  ++steps_;
  syncOut();
  dispatch();
}

// Syncs first, so the ray also meets what was enabled or moved since the last step. The hit's
// collider can be null if its key no longer resolves.
std::optional<Hit> PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                          bool hitTriggers) {
  syncIn();
  auto h = world_.raycast(origin, direction, maxDistance, phys::kAllLayers, hitTriggers);
  if (!h) return std::nullopt;
  return Hit{h->point, h->normal, h->distance, colliderByKey(h->colliderUser)};
}

// ---- The components ----

Rigidbody* Collider::attachedRigidbody() const {
  // Filled in by place(), so a newly enabled collider answers null until the first sync.
  return body_.get();
}

void Collider::onEnable() {
  if (auto* s = PhysicsSystem::current()) s->colliderEnabled(this);
}
void Collider::onDisable() {
  if (auto* s = PhysicsSystem::current()) s->colliderDisabled(this);
}
void Collider::onDestroy() {
  if (auto* s = PhysicsSystem::current()) s->colliderDestroyed(this);
}

phys::ColliderDesc BoxCollider::shape() const {
  phys::ColliderDesc d;
  d.shape = phys::ShapeKind::Box;
  // Size is the full edge length: an edge of 1 gives a half extent of 0.5.
  d.halfExtents = size * 0.5f;
  return d;
}

phys::ColliderDesc PlaneCollider::shape() const {
  phys::ColliderDesc d;
  d.shape = phys::ShapeKind::Plane;
  return d;
}

phys::ColliderDesc MeshCollider::shape() const {
  phys::ColliderDesc d;
  d.shape = phys::ShapeKind::Mesh;
  d.vertices = vertices;
  for (int i : triangles) {
    // With 3 vertices, 0 to 2 are valid. The first bad index empties both lists, so no partial
    // surface is built. This runs at each placing, so the error can be logged again.
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
      Log::error("mesh collider on \"" + gameObject().path() + "\": triangle index " +
                 std::to_string(i) + " is outside its " + std::to_string(vertices.size()) +
                 " vertices; the mesh is left out");
      d.indices.clear();
      d.vertices.clear();
      return d;
    }
    d.indices.push_back(static_cast<uint32_t>(i));
  }
  return d;
}

void Rigidbody::onEnable() {
  if (auto* s = PhysicsSystem::current()) s->bodyEnabled(this);
}
void Rigidbody::onDisable() {
  if (auto* s = PhysicsSystem::current()) s->bodyDisabled(this);
}
void Rigidbody::onDestroy() {
  if (auto* s = PhysicsSystem::current()) s->bodyDestroyed(this);
}

namespace {
// Null without a system or a live body. Setters then change only the component's own fields, and
// getters answer zero.
phys::PhysicsWorld* worldFor(phys::BodyId id) {
  auto* s = PhysicsSystem::current();
  return s && s->world().alive(id) ? &s->world() : nullptr;
}
}  // namespace

void Rigidbody::setDrag(float d) {
  // Negative drag becomes 0. The field is kept even without a body, and bodyEnabled() reads it
  // when it makes one.
  drag_ = std::max(0.0f, d);
  if (auto* w = worldFor(id_)) w->setDrag(id_, drag_);
}
void Rigidbody::setMass(float m) {
  mass_ = std::max(0.0f, m);
  if (auto* w = worldFor(id_)) w->setMass(id_, mass_);
}
void Rigidbody::setKinematic(bool k) {
  kinematic_ = k;
  if (auto* w = worldFor(id_)) w->setKinematic(id_, k);
}
Vec3 Rigidbody::velocity() const {
  auto* w = worldFor(id_);
  return w ? w->velocity(id_) : Vec3{};
}
void Rigidbody::setVelocity(Vec3 v) {
  // No field holds the velocity, so a value set before the body exists is lost. The same goes for
  // forces.
  if (auto* w = worldFor(id_)) w->setVelocity(id_, v);
}
Vec3 Rigidbody::angularVelocity() const {
  auto* w = worldFor(id_);
  return w ? w->angularVelocity(id_) : Vec3{};
}
void Rigidbody::addForce(Vec3 f, ForceMode mode) {
  if (auto* w = worldFor(id_)) w->addForce(id_, f, toPhys(mode));
}
void Rigidbody::wakeUp() {
  if (auto* w = worldFor(id_)) w->wakeUp(id_);
}

// Plain fields that place() reads: a new value counts from the collider's next placing.
RT_REFLECT(Collider, Component) {
  t.field("isTrigger", &Collider::isTrigger);
  t.field("center", &Collider::center);
  t.field("layers", &Collider::layers);
  t.field("mask", &Collider::mask);
}

RT_REFLECT(BoxCollider, Collider) {
  t.field("size", &BoxCollider::size);
}

RT_REFLECT(PlaneCollider, Collider) {}

RT_REFLECT(MeshCollider, Collider) {
  t.field("vertices", &MeshCollider::vertices);
  t.field("triangles", &MeshCollider::triangles);
}

RT_REFLECT(Rigidbody, Component) {
  // These three go through their setters, so a change by name also reaches the live body. The
  // plain fields below are read only when the body is made.
  t.property("mass", &Rigidbody::mass, &Rigidbody::setMass);
  t.property("drag", &Rigidbody::drag, &Rigidbody::setDrag);
  t.property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic);
  t.field("angularDrag", &Rigidbody::angularDrag);
  t.field("useGravity", &Rigidbody::useGravity);
  t.field("canSleep", &Rigidbody::canSleep);
  t.field("friction", &Rigidbody::friction);
  t.field("lockRotation", &Rigidbody::lockRotation);
  t.field("lockPosition", &Rigidbody::lockPosition);
  t.op("setDrag", &Rigidbody::setDrag);
}

}  // namespace rt
