// Backends that take part in every frame (physics, the traffic cycler) register a factory here
// at start-up; the app and the tests create them all for a new engine with one call, so that a
// backend is added without touching the app.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"

namespace rt {

using SystemFactory = std::function<std::unique_ptr<System>(Engine&)>;

struct SystemRegistration {
  // Lower `order` runs earlier in each frame phase.
  SystemRegistration(const char* name, int order, SystemFactory factory);
};

// A call at the end of every frame of every engine, after the deferred destroys: how a backend
// below the game finishes the frame's work without the core knowing it (the store commits the
// frame's writes as one transaction). Registered from a static initialiser; run in the order
// registered.
struct FrameEndHook {
  FrameEndHook(const char* name, void (*call)());
};
void runFrameEndHooks();

// Creates every registered system and adds it to `engine`; keep the result alive as long as
// the engine runs, and destroy it before the engine.
class EngineSystems {
 public:
  explicit EngineSystems(Engine& engine);
  ~EngineSystems();
  EngineSystems(const EngineSystems&) = delete;
  EngineSystems& operator=(const EngineSystems&) = delete;
  template <class T>
  T* find() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

 private:
  Engine& engine_;
  std::vector<std::unique_ptr<System>> systems_;
};

}  // namespace rt
