// The base of every script and built-in component.
//
// Life cycle, in the order the engine calls it (see Engine::runFrame for the frame itself):
//   awake        once, the first time its object is live (even while the component is disabled)
//   onEnable     each time it becomes live and enabled
//   start        once, before its first per-frame call
//   update / lateUpdate / fixedUpdate   while live, enabled and started
//   onTriggerEnter / onTriggerStay / onTriggerExit / onCollisionEnter   from physics, after a step
//   onDisable    each time it stops being live and enabled
//   onDestroy    once, at the end of the frame it was destroyed in (after onDisable)
//   onAppPause   when the app goes to the background (true) and comes back (false)
// Override hooks publicly: the engine detects at registration which ones a class overrides, so a
// script without an update costs nothing per frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace rt {

class GameObject;
class Transform;
class Collider;
struct TypeInfo;

struct Collision {
  Handle<GameObject> gameObject;  // the other object
  Collider* collider = nullptr;   // the other collider (valid during the call)
  Collider* ownCollider = nullptr;
};

enum Hook : uint32_t {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
  kHookAppPause = 1u << 3,
};

// The per-frame call lists the engine keeps; each component knows its slot in each of them.
enum HookList : int {
  kUpdateList,
  kLateUpdateList,
  kFixedUpdateList,
  kHookListCount,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const TypeInfo& type() const { return *type_; }
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  // Switching a component off calls onDisable (if it was live) and stops its per-frame calls.
  void setEnabled(bool on);
  bool isActiveAndEnabled() const { return liveEnabled_; }

  template <class T>
  T* getComponent() const;

  // Timed routines owned by this script.
  RoutineHandle startRoutine(Routine routine, RoutineOptions options = {});
  // Starts a routine registered by name in the class's reflection table.
  RoutineHandle startRoutine(std::string_view name, RoutineOptions options = {});
  void stopRoutine(RoutineHandle handle);
  void stopRoutine(std::string_view name);
  void stopAllRoutines();

  // Delayed and repeating calls of a bindable operation without argument, by name, in game time.
  void invoke(std::string_view operation, double delay);
  void invokeRepeating(std::string_view operation, double delay, double period);
  void cancelInvoke(std::string_view operation = {});
  bool isInvoking(std::string_view operation = {}) const;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void fixedUpdate() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onAppPause(bool) {}

 private:
  friend class Engine;
  friend class GameObject;
  friend class ComponentRegistry;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool liveEnabled_ = false;  // onEnable delivered and not yet matched by onDisable
  bool destroyed_ = false;    // onDestroy delivered
  int hookSlot_[kHookListCount] = {-1, -1, -1};
  int32_t regBucket_ = -1;  // where the engine's class index keeps it; -1 while not attached
  uint32_t regSlot_ = 0;
  uint64_t serial_ = 0;  // order of attaching, engine-wide
};

}  // namespace rt
