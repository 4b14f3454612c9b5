/*
 * Keeps process-wide lists of system factories and frame-end calls, and builds an engine's systems
 * from a sorted copy of the factories. Registration has to come before EngineSystems is
 * constructed, since one already built does not pick up later entries.
 */
#include "platform/core/systems.h"

#include <algorithm>
#include <string>

namespace rt {

namespace {
struct Entry {
  std::string name;
  int order;
  SystemFactory factory;
};
// A function-local static is built on first use, so static initialisers in other source files can
// register whatever order they run in.
std::vector<Entry>& entries() {
  static std::vector<Entry> e;
  return e;
}
std::vector<void (*)()>& frameEndCalls() {
  static std::vector<void (*)()> calls;
  return calls;
}
}  // namespace

FrameEndHook::FrameEndHook(const char* /*name*/, void (*call)()) {
  frameEndCalls().push_back(call);
}

void runFrameEndHooks() {
  for (auto* call : frameEndCalls()) call();
}

SystemRegistration::SystemRegistration(const char* name, int order, SystemFactory factory) {
  entries().push_back({name, order, std::move(factory)});
}

EngineSystems::EngineSystems(Engine& engine) : engine_(engine) {
  auto sorted = entries();
  // Stable, so systems of equal order keep the order they registered in.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry& a, const Entry& b) { return a.order < b.order; });
  for (auto& e : sorted)
    if (auto s = e.factory(engine)) {
      engine.addSystem(s.get());
      systems_.push_back(std::move(s));
    }
}

EngineSystems::~EngineSystems() {
  // Last added goes first, and each system leaves the engine before systems_ frees it.
  for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) engine_.removeSystem(it->get());
}

}  // namespace rt
