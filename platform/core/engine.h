// The engine: owns every scene object, runs the frame, keeps the clock, the routines and delayed
// calls, and loads scenes and templates. There is one engine at a time (tests make their own).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/math.h"
#include "platform/core/value.h"

namespace rt {

class PrefStore;
class Scheduler;
struct SceneData;

// Something outside the scripts that takes part in the frame: physics on fixed steps, the front
// end's drawing. Systems are called in the order they were added.
class System {
 public:
  virtual ~System() = default;
  virtual void fixedStep(float /*dt*/) {}  // after the fixed-step calls of one step
  virtual void draw() {}                   // once per frame, after late per-frame calls
  virtual void sceneUnloading() {}         // before the objects of a scene are destroyed
};

// An asynchronous scene load in progress. Progress stops at 0.9 while activation is held back.
class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowActivation = true;

 private:
  friend class Engine;
  std::string name;
  std::shared_ptr<SceneData> data;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  uint64_t requestedFrame = 0;
};

struct EngineOptions {
  std::filesystem::path assetDir;  // empty: the build tree's assets/ folder
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& get();
  static bool exists();

  // ---- The frame ----
  // Runs one frame with an explicit real step in seconds; see engine.cpp for the order.
  void runFrame(double realDt);
  // Runs frames of `realDt` until `realSeconds` of real time have passed.
  void runFor(double realSeconds, double realDt = 1.0 / 60.0);

  // ---- Objects ----
  // A held object is not live until release(): the loader fills it in first.
  GameObject* createObject(std::string name, GameObject* parent = nullptr, bool held = false);
  // Deferred to the end of the frame: disable, then destroy, then the object is gone.
  void destroy(GameObject* object);
  void destroy(Component* component);
  // Marks the whole tree of `object` to survive scene loads.
  void keepAcrossLoads(GameObject* object);
  // Objects in creation order (the loaded scene's and the survivors).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> roots() const;

  // The first live object of class T in creation order (survivors included), and its first T.
  // These read the engine's index of components by class: a lookup, and a walk over T alone.
  template <class T>
  T* findFirst(bool includeHidden = false) const;
  template <class T>
  std::vector<T*> findAll(bool includeHidden = false) const;
  // Each live T in the order of findAll, without a list; `visit(T*)` returning true stops.
  // A visit must not add components or make objects (destroying is deferred, so it may destroy).
  template <class T, class F>
  void visitAll(F&& visit, bool includeHidden = false) const;
  // By the type records alone (a scene file's class names).
  Component* findFirst(const TypeInfo& type, bool includeHidden = false) const;
  // By object path from a root ("Canvas/Panel/Start"), live or not.
  GameObject* find(std::string_view path) const;
  GameObject* findWithTag(std::string_view tag) const;

  // ---- Templates (the app's built-in resources) ----
  bool hasTemplate(std::string_view name) const;
  // Creates a copy of a template at a world position and rotation, woken and enabled at once.
  // Returns null, with an error line, when the template is missing or broken.
  GameObject* instantiate(std::string_view templateName, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr);

  // ---- Scenes ----
  const std::vector<std::string>& buildList() const { return buildList_; }
  const std::string& activeScene() const { return activeScene_; }
  int activeSceneIndex() const;
  // Loads take effect at the start of the next frame. A missing or broken scene is an error line
  // and the current scene stays.
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
  std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);
  // Loads a scene now, between frames (tests, the runner's first scene). False on error.
  bool loadSceneNow(std::string_view name);
  // Loads a scene from a file outside the build list (tests, tools).
  bool loadSceneFile(const std::filesystem::path& file);
  // The scene's objects from text, now; `label` names it in error messages.
  bool loadSceneText(std::string_view json, std::string_view label, std::string sceneName = "");
  // Checks a scene file without creating anything; returns the error text or "".
  std::string checkSceneFile(const std::filesystem::path& file);

  std::filesystem::path assetDir() const { return assetDir_; }
  std::filesystem::path scenePath(std::string_view name) const;

  // ---- Time and app state ----
  // Goes to the background (true) or back (false): scripts that ask are told.
  void setAppPaused(bool paused);
  bool appPaused() const { return appPaused_; }

  void addSystem(System* system);
  void removeSystem(System* system);

  Scheduler& scheduler() { return *scheduler_; }
  // Work handed over from other threads, run on the main thread once per frame, in order.
  MainThreadQueue& mainThreadQueue() { return mainQueue_; }

  // Called while a scene loads so that tools can react (inspector, level check).
  std::function<void(const std::string&)> onSceneLoaded;

  // ---- For components and the loader ----
  void objectActiveChanged(GameObject* object);
  void componentEnabledChanged(Component* component);
  void hold(GameObject* object) { object->held_ = true; }
  void release(GameObject* root);
  Component* attachComponent(GameObject* object, std::unique_ptr<Component> c,
                             const TypeInfo& type);
  void destroyNow(GameObject* object);
  std::shared_ptr<SceneData> templateData(std::string_view name) const;

  // ---- Moved objects, for physics ----
  // While watched, every object whose transform changes is listed once until the list is taken;
  // a moved parent stands for its whole tree. Objects destroyed meanwhile leave the list.
  void watchMoves(bool on);
  void noteMoved(GameObject* object);
  void takeMoved(std::vector<GameObject*>& out);

 private:
  std::filesystem::path assetDir_;
  std::vector<std::string> buildList_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  ComponentRegistry registry_;
  std::vector<GameObject*> moved_;
  bool watchMoves_ = false;
  uint64_t nextCreation_ = 0;
  uint64_t nextComponent_ = 0;
  std::vector<Handle<Component>> startQueue_;
  std::vector<Component*> hooks_[kHookListCount];
  size_t hookHoles_[kHookListCount] = {0, 0, 0};
  std::vector<Handle<Object>> destroyQueue_;
  std::vector<System*> systems_;
  std::unique_ptr<Scheduler> scheduler_;
  MainThreadQueue mainQueue_;
  std::string activeScene_;
  int sceneSerial_ = 1;
  std::shared_ptr<SceneLoad> pendingLoad_;
  bool appPaused_ = false;
  double fixedAccumulator_ = 0;
  mutable std::vector<std::pair<std::string, std::shared_ptr<SceneData>>> templateCache_;

  void readBuildList();
  void applyPendingLoad();
  // Replaces the loaded scene (survivors stay) with `data`'s objects, woken in scene order.
  bool activateScene(const SceneData& data, std::string name);
  void unloadScene();
  void runStarts();
  void runFixedSteps(double gameDt);
  void callHooks(HookList list, void (Component::*hook)());
  void compactHooks();
  void flushDestroys();
  void deliverEnable(GameObject* object);
  void deliverDisable(GameObject* object);
  void enableComponent(Component* c);
  void disableComponent(Component* c);
  void addHooks(Component* c);
  void removeHooks(Component* c);
  void refreshLive(GameObject* object, bool parentLive);
  std::shared_ptr<SceneData> readScene(std::string_view name);
  std::shared_ptr<SceneLoad> requestLoad(std::string name, bool async);
  void forget(GameObject* object);
};

namespace detail {
template <class T>
T* asFound(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>)
    return static_cast<T*>(c);
  else
    return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* Engine::findFirst(bool includeHidden) const {
  Component* c = registry_.first(ComponentRegistry::queryFor<T>(), includeHidden);
  return c ? detail::asFound<T>(c) : nullptr;
}

template <class T>
std::vector<T*> Engine::findAll(bool includeHidden) const {
  std::vector<T*> out;
  registry_.each(ComponentRegistry::queryFor<T>(), includeHidden,
                 [&](Component* c) { out.push_back(detail::asFound<T>(c)); });
  return out;
}

template <class T, class F>
void Engine::visitAll(F&& visit, bool includeHidden) const {
  registry_.each(ComponentRegistry::queryFor<T>(), includeHidden, [&](Component* c) {
    T* t = detail::asFound<T>(c);
    if constexpr (std::is_same_v<std::invoke_result_t<F&, T*>, bool>)
      return visit(t);
    else {
      visit(t);
      return false;
    }
  });
}

// Short forms for scripts.
inline Engine& engine() {
  return Engine::get();
}
inline void destroy(GameObject* o) {
  Engine::get().destroy(o);
}
inline void destroy(Component* c) {
  Engine::get().destroy(c);
}
template <class T>
T* findFirst(bool includeHidden = false) {
  return Engine::get().findFirst<T>(includeHidden);
}

}  // namespace rt
