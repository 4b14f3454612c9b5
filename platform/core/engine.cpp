/*
 * Owns the objects, drives the frame and delivers the life-cycle hooks. objects_ holds the
 * ownership in creation order, while parents and children are raw pointers into it. A new
 * component travels from attachComponent() or refreshLive() through enableComponent() into
 * startQueue_, and runStarts() then puts it on the per-frame lists. Destroys wait in a queue until
 * late in the frame, and a requested scene is parsed at once but swapped in at the start of a
 * later frame. Hooks can call back into nearly all of this, so flags are set before a hook runs
 * and checked again after it.
 */
#include "platform/core/engine.h"

#include "platform/core/assets.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <unordered_set>

#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/scene_data.h"
#include "platform/core/scheduler.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"

namespace rt {

namespace {
Engine* gEngine = nullptr;
constexpr int kSurvivorScene = -1;
// Rounding can leave the accumulator a hair short of a full step; without this margin the step
// would slip into the next frame.
constexpr double kFixedEpsilon = 1e-9;
}  // namespace

Engine::Engine(EngineOptions options) : scheduler_(std::make_unique<Scheduler>()) {
  assert(!gEngine && "one engine at a time");
  gEngine = this;
  // The clock is a global that outlives an engine, so a new engine has to zero it.
  detail::clock() = detail::Clock{};
  assetDir_ = options.assetDir.empty() ? defaultAssetDir() : options.assetDir;
  Input::reset();
  readBuildList();
}

Engine::~Engine() {
  // Quitting: everything is disabled and destroyed, as a scene unload would.
  for (auto& o : objects_)
    if (!o->parent()) o->held_ = true;
  // The roots were marked held above, so a hook that switches an object on during the teardown
  // cannot make it live again.
  for (auto& o : roots()) refreshLive(o, false);
  for (auto& o : objects_)
    for (auto& c : o->components())
      if (c->awoken_ && !c->destroyed_) {
        // Set before the call: enableComponent() ignores a destroyed component, whatever onDestroy
        // does.
        c->destroyed_ = true;
        c->onDestroy();
      }
  scheduler_->clear();
  objects_.clear();
  // Cleared last, so code that runs while the objects are freed still finds the engine.
  gEngine = nullptr;
}

Engine& Engine::get() {
  assert(gEngine && "no engine");
  return *gEngine;
}

bool Engine::exists() {
  return gEngine != nullptr;
}

// ---------------------------------------------------------------------------------------------
// The frame. Everything a frame does, in order; keep it readable from this one function.
// ---------------------------------------------------------------------------------------------
void Engine::runFrame(double realDt) {
  auto& clock = detail::clock();
  // Written as a negation so that NaN, which fails every comparison, also becomes 0.
  if (!(realDt >= 0)) realDt = 0;
  ++clock.frame;
  clock.unscaledDt = static_cast<float>(realDt);
  // Scale touches game time alone: 0.02 s at scale 0.5 adds 0.01 to gameTime and 0.02 to realTime.
  const double gameDt = realDt * clock.scale;
  clock.dt = static_cast<float>(gameDt);
  clock.realTime += realDt;
  clock.gameTime += gameDt;

  applyPendingLoad();     // 1. a scene load asked for last frame takes effect
  runStarts();            // 2. start steps that are due
  runFixedSteps(gameDt);  // 3. fixed-step calls, physics step, contact calls
  runStarts();            //    objects shown during fixed steps start before update
  mainQueue_.drain();     // 4. work handed over by other threads
  callHooks(kUpdateList, &Component::update);  // 5. per-frame calls
  scheduler_->runDue(clock.frame);             // 6. timed routines and delayed calls that are due
  callHooks(kLateUpdateList, &Component::lateUpdate);  // 7. late per-frame calls
  for (System* s : systems_) s->draw();                // 8. drawing (front end only)
  flushDestroys();                                     // 9. deferred destroys
  // Moves list entries, so it waits until the hook walks of this frame are over.
  compactHooks();
  runFrameEndHooks();  // 10. end-of-frame hooks: the store commits this frame's writes
  Input::endFrame();
}

void Engine::runFor(double realSeconds, double realDt) {
  // A step of zero or less would never reach the end of the loop.
  if (realDt <= 0) return;
  double t = 0;
  // Ten additions of 0.1 give slightly less than 1; without the margin a one-second run would take
  // an eleventh frame.
  while (t + 1e-9 < realSeconds) {
    runFrame(realDt);
    t += realDt;
  }
}

void Engine::runFixedSteps(double gameDt) {
  auto& clock = detail::clock();
  // What does not fill a step is carried over: if the step were 0.02, a frame of 0.05 would run
  // two and leave 0.01.
  fixedAccumulator_ += gameDt;
  while (fixedAccumulator_ + kFixedEpsilon >= Time::kFixedStep) {
    fixedAccumulator_ -= Time::kFixedStep;
    clock.inFixed = true;
    callHooks(kFixedUpdateList, &Component::fixedUpdate);
    for (System* s : systems_) s->fixedStep(Time::kFixedStep);
    clock.inFixed = false;
  }
  // The margin can let the last subtraction end just below zero.
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Engine::callHooks(HookList list, void (Component::*hook)()) {
  auto& items = hooks_[list];
  // Index loop: hooks may add entries (appended) or remove them (left as holes).
  for (size_t i = 0; i < items.size(); ++i) {
    Component* c = items[i];
    if (c) (c->*hook)();
  }
}

void Engine::compactHooks() {
  for (int list = 0; list < kHookListCount; ++list) {
    if (hookHoles_[list] == 0) continue;
    auto& items = hooks_[list];
    size_t w = 0;
    for (size_t r = 0; r < items.size(); ++r) {
      if (!items[r]) continue;
      // removeHooks() finds the entry by this number, so it must follow the move.
      items[r]->hookSlot_[list] = static_cast<int>(w);
      items[w++] = items[r];
    }
    items.resize(w);
    hookHoles_[list] = 0;
  }
}

void Engine::addHooks(Component* c) {
  static constexpr uint32_t kMask[kHookListCount] = {kHookUpdate, kHookLateUpdate,
                                                     kHookFixedUpdate};
  for (int list = 0; list < kHookListCount; ++list) {
    // The slot check prevents double entries: a component that switches itself off and on inside
    // start() is already listed by enableComponent() when runStarts() gets here.
    if (!(c->type_->hooks & kMask[list]) || c->hookSlot_[list] >= 0) continue;
    c->hookSlot_[list] = static_cast<int>(hooks_[list].size());
    hooks_[list].push_back(c);
  }
}

void Engine::removeHooks(Component* c) {
  for (int list = 0; list < kHookListCount; ++list) {
    int& slot = c->hookSlot_[list];
    if (slot < 0) continue;
    // Nulled rather than erased, so the other components' slots and a walk in progress keep their
    // positions.
    hooks_[list][slot] = nullptr;
    ++hookHoles_[list];
    slot = -1;
  }
}

void Engine::runStarts() {
  // Starts may show objects whose components then need starting too.
  while (!startQueue_.empty()) {
    // Works on a batch taken out of the queue; what the starts add forms the next batch, until
    // none is left.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& h : queue) {
      Component* c = h.get();
      if (!c) continue;
      // Cleared before the checks below, so that enableComponent() can queue a skipped component
      // again.
      c->startQueued_ = false;
      if (c->started_ || !c->liveEnabled_) continue;  // queued again when it is next enabled
      // Set before the call, so switching off and on inside start() does not queue a second start.
      c->started_ = true;
      c->start();
      if (c->liveEnabled_) addHooks(c);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Objects and the life cycle
// ---------------------------------------------------------------------------------------------

GameObject* Engine::createObject(std::string name, GameObject* parent, bool held) {
  auto o = std::unique_ptr<GameObject>(new GameObject());
  // refreshLive() keeps a held object from being live until release(), so a tree can be built
  // whole before its awake hooks run.
  o->held_ = held;
  o->name_ = std::move(name);
  o->creation_ = nextCreation_++;
  o->scene_ = sceneSerial_;
  GameObject* raw = o.get();
  objects_.push_back(std::move(o));
  if (parent) {
    raw->parent_ = parent;
    GameObject::hierarchyChanged();
    // A child takes its parent's scene, so what is created under a survivor carries the survivor's
    // mark too.
    raw->scene_ = parent->scene_;
    parent->children_.push_back(raw);
  }
  refreshLive(raw, parent ? parent->live_ : true);
  return raw;
}

Component* Engine::attachComponent(GameObject* object, std::unique_ptr<Component> c,
                                   const TypeInfo& type) {
  // Owner, type and serial come before registry_.add(), which sorts by them.
  c->owner_ = object;
  c->type_ = &type;
  c->serial_ = nextComponent_++;
  Component* raw = c.get();
  object->components_.push_back(std::move(c));
  GameObject::componentsChanged();
  registry_.add(raw);
  if (object->live_) enableComponent(raw);
  return raw;
}

void Engine::objectActiveChanged(GameObject* object) {
  refreshLive(object, object->parent_ ? object->parent_->live_ : true);
}

void Engine::componentEnabledChanged(Component* c) {
  // Under a hidden object the flag alone changes; enableComponent() reads it when the object is
  // shown.
  if (!c->owner_->live_ || c->destroyed_) return;
  if (c->enabled_)
    enableComponent(c);
  else
    disableComponent(c);
}

void Engine::refreshLive(GameObject* o, bool parentLive) {
  bool live = parentLive && o->activeSelf_ && !o->held_;
  // Children depend on this object's liveness, so if it is unchanged the subtree needs no visit.
  if (live == o->live_) return;
  o->live_ = live;
  // Done before the first hook, because an awake that searches the registry must already find this
  // object's components.
  if (live)
    for (auto& c : o->components_) registry_.shown(c.get());
  // Index loops and re-checks: a hook may show, hide, add or destroy while we walk.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    // A hook that flipped the object has already run a nested refreshLive() to the end; carrying
    // on would undo it.
    if (o->live_ != live) return;
    Component* c = o->components_[i].get();
    if (live)
      enableComponent(c);
    else {
      disableComponent(c);
      // Reported even for a component that was off. Switching off a component by itself does not
      // come through here.
      scheduler_->ownerHidden(c);
    }
  }
  // Copied because hooks may change the child list; the check below skips children that have moved
  // elsewhere.
  auto kids = o->children_;
  for (GameObject* k : kids)
    if (k->parent_ == o && o->live_ == live) refreshLive(k, live);
}

void Engine::enableComponent(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    // Set first, so that a nested call from awake does not run awake again.
    c->awoken_ = true;
    c->awake();
    if (!c->owner_->live_) return;
  }
  // Read after awake, which may have switched the component off, or off and on again so that a
  // nested call has already enabled it.
  if (!c->enabled_ || c->liveEnabled_) return;
  c->liveEnabled_ = true;
  c->onEnable();
  if (!c->liveEnabled_) return;
  // A component that has started goes straight back on the lists; otherwise it waits for
  // runStarts(), which adds it after start().
  if (c->started_) {
    addHooks(c);
  } else if (!c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(Handle<Component>(c));
  }
}

void Engine::disableComponent(Component* c) {
  if (!c->liveEnabled_) return;
  // Flag and lists are settled before the hook, so a nested disable returns at once.
  c->liveEnabled_ = false;
  removeHooks(c);
  c->onDisable();
}

void Engine::destroy(GameObject* object) {
  if (!object || object->destroyPending_) return;
  // Makes repeated requests harmless; the object remains usable until flushDestroys() reaches it.
  object->destroyPending_ = true;
  destroyQueue_.push_back(Handle<Object>(object));
}

void Engine::destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  destroyQueue_.push_back(Handle<Object>(component));
}

void Engine::keepAcrossLoads(GameObject* object) {
  if (!object) return;
  // unloadScene() looks at roots and takes their whole trees, so keeping a child means keeping its
  // root.
  GameObject* r = object->root();
  auto mark = [&](auto& self, GameObject* o) -> void {
    o->scene_ = kSurvivorScene;
    for (auto* k : o->children_) self(self, k);
  };
  mark(mark, r);
}

void Engine::flushDestroys() {
  // Hooks run below may ask for more destroys; the loop goes on until none are left.
  while (!destroyQueue_.empty()) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& h : queue) {
      Object* target = h.get();
      // Already freed, for example a child queued after the parent whose tree went first.
      if (!target) continue;
      if (auto* c = dynamic_cast<Component*>(target)) {
        GameObject* o = c->owner_;
        disableComponent(c);
        if (c->awoken_ && !c->destroyed_) {
          c->destroyed_ = true;
          c->onDestroy();
        }
        scheduler_->stopAll(c);
        // Needed again although disableComponent() did it: onDisable may have switched the
        // component off and on, which lists it anew.
        removeHooks(c);
        registry_.remove(c);
        c->releaseHandles();
        auto& list = o->components_;
        // Frees the component, so the scheduler, hook lists and registry had to let go of it
        // above.
        list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }),
                   list.end());
        GameObject::componentsChanged();
      } else if (auto* o = dynamic_cast<GameObject*>(target)) {
        destroyNow(o);
      }
    }
  }
}

void Engine::destroyNow(GameObject* object) {
  // Disable first (the whole tree), then destroy, then free.
  object->held_ = true;
  refreshLive(object, false);
  std::vector<GameObject*> tree;
  auto collect = [&](auto& self, GameObject* o) -> void {
    tree.push_back(o);
    for (auto* k : o->children_) self(self, k);
  };
  collect(collect, object);
  // Index loop, as onDestroy may add components to the object it runs on.
  for (GameObject* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->awoken_ && !c->destroyed_) {
        c->destroyed_ = true;
        c->onDestroy();
      }
    }
  // onDestroy may have added children; collect again before freeing.
  tree.clear();
  collect(collect, object);
  std::unordered_set<GameObject*> doomed(tree.begin(), tree.end());
  for (GameObject* o : tree)
    for (auto& c : o->components_) {
      scheduler_->stopAll(c.get());
      removeHooks(c.get());
      registry_.remove(c.get());
    }
  // Links inside the tree go with it; the one from the surviving parent has to be cut by hand.
  if (object->parent_) {
    auto& sib = object->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), object), sib.end());
    GameObject::hierarchyChanged();
  }
  // moved_ holds raw pointers, so doomed objects must leave it. The scan is skipped when none of
  // them was noted.
  if (std::any_of(tree.begin(), tree.end(), [](GameObject* o) { return o->moveNoted_; }))
    std::erase_if(moved_, [&](GameObject* o) { return doomed.count(o) > 0; });
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&](auto& p) { return doomed.count(p.get()) > 0; }),
                 objects_.end());
}

std::vector<GameObject*> Engine::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->parent_) out.push_back(o.get());
  return out;
}

Component* Engine::findFirst(const TypeInfo& type, bool includeHidden) const {
  return registry_.first({&type, nullptr}, includeHidden);
}

GameObject* Engine::find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->parent_ || o->name_ != first) continue;
    if (slash == std::string_view::npos) return o.get();
    // For "A/B/C" a root named A is asked for "B/C"; if it has none, the next root named A is
    // tried.
    if (GameObject* f = o->find(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->live_ && o->tag_ == tag) return o.get();
  return nullptr;
}

void Engine::release(GameObject* root) {
  auto unhold = [&](auto& self, GameObject* o) -> void {
    o->held_ = false;
    for (auto* k : o->children_) self(self, k);
  };
  // The whole tree is let go before the refresh, which would otherwise stop at children still
  // held.
  unhold(unhold, root);
  // Wakes and enables the tree in scene order, parents before children.
  refreshLive(root, root->parent_ ? root->parent_->live_ : true);
}

void Engine::watchMoves(bool on) {
  watchMoves_ = on;
  if (on) return;
  // A mark left set would make noteMoved() ignore the object once watching is on again.
  for (GameObject* o : moved_) o->moveNoted_ = false;
  moved_.clear();
}

void Engine::noteMoved(GameObject* object) {
  if (!watchMoves_ || object->moveNoted_) return;
  object->moveNoted_ = true;
  moved_.push_back(object);
}

void Engine::takeMoved(std::vector<GameObject*>& out) {
  out.clear();
  // Swapping also leaves the caller's old buffer here for the next moves.
  out.swap(moved_);
  for (GameObject* o : out) o->moveNoted_ = false;
}

void Engine::addSystem(System* system) {
  systems_.push_back(system);
}
void Engine::removeSystem(System* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Engine::setAppPaused(bool paused) {
  if (appPaused_ == paused) return;
  appPaused_ = paused;
  // Gathered as handles first, since onAppPause may create, hide or destroy objects while the
  // calls go out.
  std::vector<Handle<Component>> targets;
  for (auto& o : objects_)
    if (o->live_)
      for (auto& c : o->components_)
        if ((c->type_->hooks & kHookAppPause) && c->liveEnabled_) targets.emplace_back(c.get());
  for (auto& h : targets)
    if (Component* c = h.get()) c->onAppPause(paused);
}

// ---------------------------------------------------------------------------------------------
// Scenes and templates
// ---------------------------------------------------------------------------------------------

void Engine::readBuildList() {
  std::string error;
  buildList_ = readBuildListFile(assetDir_ / "scenes" / "build.json", error);
  if (!error.empty()) Log::error(error);
}

std::filesystem::path Engine::scenePath(std::string_view name) const {
  return assetDir_ / "scenes" / (std::string(name) + ".json");
}

int Engine::activeSceneIndex() const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == activeScene_) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<SceneData> Engine::readScene(std::string_view name) {
  std::string error;
  // Keeps the name to a single file directly in the scenes folder.
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    Log::error("scene name \"" + std::string(name) + "\" is not a scene of the game");
    return nullptr;
  }
  auto data = parseSceneFile(scenePath(name), error);
  if (!data) Log::error("cannot load scene \"" + std::string(name) + "\": " + error);
  return data;
}

std::shared_ptr<SceneLoad> Engine::requestLoad(std::string name, bool async) {
  auto load = std::make_shared<SceneLoad>();
  load->name = std::move(name);
  load->requestedFrame = detail::clock().frame;
  // The file is read and parsed here for both kinds of load; just the activation waits.
  load->data = readScene(load->name);
  if (!load->data) {
    // A load that cannot be read leaves an earlier pending one in place.
    load->failed_ = true;
    return load;
  }
  load->allowActivation = true;
  (void)async;
  if (pendingLoad_)
    Log::debug("scene load \"" + pendingLoad_->name + "\" replaced by \"" + load->name + "\"");
  // One slot: the latest request wins, and the one it replaces is not activated.
  pendingLoad_ = load;
  return load;
}

void Engine::loadScene(std::string_view name) {
  requestLoad(std::string(name), false);
}

void Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::error("no scene at position " + std::to_string(buildIndex) + " of the build list");
    return;
  }
  loadScene(buildList_[buildIndex]);
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
  return requestLoad(std::string(name), true);
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::error("no scene at position " + std::to_string(buildIndex) + " of the build list");
    auto failed = std::make_shared<SceneLoad>();
    failed->failed_ = true;
    return failed;
  }
  return loadSceneAsync(buildList_[buildIndex]);
}

void Engine::applyPendingLoad() {
  if (!pendingLoad_) return;
  auto load = pendingLoad_;
  // Asked for in frame 7, a scene is swapped in at the start of frame 8 at the earliest.
  if (detail::clock().frame <= load->requestedFrame) return;
  load->progress_ = 0.9f;
  // Progress rests at 0.9 and the load stays pending until the caller allows activation.
  if (!load->allowActivation) return;
  // Emptied before activating, so a load requested by an awake hook of the new scene is not wiped
  // out.
  pendingLoad_.reset();
  if (!activateScene(*load->data, load->name)) load->failed_ = true;
  load->progress_ = 1.0f;
  load->done_ = true;
}

bool Engine::activateScene(const SceneData& data, std::string name) {
  unloadScene();
  ++sceneSerial_;
  // Set before the release below, so awake hooks already see the new scene's name.
  activeScene_ = std::move(name);
  std::vector<GameObject*> roots;
  std::string error;
  BuildOptions opts;
  opts.scene = sceneSerial_;
  bool ok = buildObjects(*this, data, opts, roots, error);
  if (!ok) Log::error(error);
  // Released after the whole build, so an awake can find objects of other roots.
  for (GameObject* r : roots) release(r);
  if (onSceneLoaded) onSceneLoaded(activeScene_);
  return ok;
}

void Engine::unloadScene() {
  // Systems hear of it first, while the old objects still exist.
  for (System* s : systems_) s->sceneUnloading();
  // Listed beforehand because destroyNow() erases from objects_.
  std::vector<GameObject*> doomed;
  for (auto& o : objects_)
    if (!o->parent_ && o->scene_ != kSurvivorScene) doomed.push_back(o.get());
  // Every object that does not survive is disabled first, then all are destroyed.
  for (GameObject* o : doomed) {
    o->held_ = true;
    refreshLive(o, false);
  }
  for (GameObject* o : doomed) destroyNow(o);
}

bool Engine::loadSceneNow(std::string_view name) {
  // Swaps scenes on the spot, not at the next frame: the old scene's objects are freed before this
  // returns.
  auto data = readScene(name);
  return data && activateScene(*data, std::string(name));
}

bool Engine::loadSceneFile(const std::filesystem::path& file) {
  std::string error;
  auto data = parseSceneFile(file, error);
  if (!data) {
    Log::error(error);
    return false;
  }
  // The file name without its extension becomes the scene's name: "levels/city.json" gives "city".
  return activateScene(*data, file.stem().string());
}

bool Engine::loadSceneText(std::string_view json, std::string_view label, std::string sceneName) {
  std::string error;
  auto data = parseSceneText(json, std::string(label), error);
  if (!data) {
    Log::error(error);
    return false;
  }
  return activateScene(*data, sceneName.empty() ? std::string(label) : std::move(sceneName));
}

std::string Engine::checkSceneFile(const std::filesystem::path& file) {
  std::string error;
  auto data = parseSceneFile(file, error);
  if (!data) return error;
  std::vector<GameObject*> roots;
  BuildOptions opts;
  opts.scene = -2;  // never released: nothing wakes
  if (!buildObjects(*this, *data, opts, roots, error)) return error;
  for (GameObject* r : roots) {
    // Never live, so destroying wakes nothing and calls no hooks.
    destroyNow(r);
  }
  return {};
}

std::shared_ptr<SceneData> Engine::templateData(std::string_view name) const {
  for (auto& [n, d] : templateCache_)
    if (n == name) return d;
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    return nullptr;
  std::string error;
  auto data = parseSceneFile(assetDir_ / "templates" / (std::string(name) + ".json"), error);
  if (!data) {
    Log::error("template \"" + std::string(name) + "\": " + error);
    return nullptr;
  }
  // Cached from here on, so later edits to the file go unseen; a failed read is not cached and is
  // tried again.
  templateCache_.emplace_back(std::string(name), data);
  return data;
}

bool Engine::hasTemplate(std::string_view name) const {
  for (auto& [n, d] : templateCache_)
    if (n == name) return true;
  std::error_code ec;
  // Tests that the file exists, not that it parses, so instantiate() can still fail after a true.
  return !name.empty() && name.find('/') == std::string_view::npos &&
         std::filesystem::exists(assetDir_ / "templates" / (std::string(name) + ".json"), ec);
}

GameObject* Engine::instantiate(std::string_view templateName, Vec3 position, Quat rotation,
                                GameObject* parent) {
  auto data = templateData(templateName);
  if (!data) {
    Log::error("no template \"" + std::string(templateName) + "\"");
    return nullptr;
  }
  BuildOptions opts;
  // Under a parent the new objects join its scene, otherwise the active one.
  opts.scene = parent ? parent->scene_ : sceneSerial_;
  opts.parent = parent;
  opts.placeRoot = true;
  opts.position = position;
  opts.rotation = rotation;
  std::vector<GameObject*> roots;
  std::string error;
  if (!buildObjects(*this, *data, opts, roots, error) || roots.empty()) {
    Log::error(error.empty() ? "template \"" + std::string(templateName) + "\" has no object"
                             : error);
    return nullptr;
  }
  // awake and onEnable run before this returns, unless a parent is hidden; start waits for the
  // next runStarts().
  for (GameObject* r : roots) release(r);
  return roots.front();
}

}  // namespace rt
