/*
 * Passes a component's requests on to the engine: switching it on or off goes to the life cycle,
 * routines and delayed calls go to the scheduler with this component as their owner. No routine
 * state is kept here. The scheduler calls go through Engine::get() and so need a running engine,
 * while setEnabled() also works without one.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scheduler.h"

namespace rt {

Component::~Component() = default;

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  // Stored before the engine is told, since componentEnabledChanged() reads the flag to choose
  // between enabling and disabling.
  enabled_ = on;
  if (Engine::exists()) Engine::get().componentEnabledChanged(this);
}

RoutineHandle Component::startRoutine(Routine routine, RoutineOptions options) {
  return Engine::get().scheduler().start(this, std::move(routine), std::move(options));
}

RoutineHandle Component::startRoutine(std::string_view name, RoutineOptions options) {
  // type_ is null until the engine attaches the component.
  const RoutineInfo* r = type_ ? type_->routine(name) : nullptr;
  if (!r) {
    Log::error("no routine \"" + std::string(name) + "\" on " + (type_ ? type_->name : "?") +
               " of \"" + gameObject().path() + "\"");
    return {};
  }
  // The registered name replaces whatever name the caller put in the options.
  options.name = std::string(name);
  return startRoutine(r->make(*this), std::move(options));
}

void Component::stopRoutine(RoutineHandle handle) {
  Engine::get().scheduler().stop(handle);
}
void Component::stopRoutine(std::string_view name) {
  Engine::get().scheduler().stopByName(this, name);
}
void Component::stopAllRoutines() {
  Engine::get().scheduler().stopAll(this);
}

void Component::invoke(std::string_view operation, double delay) {
  // Period 0 asks for a single call.
  Engine::get().scheduler().invoke(this, operation, delay, 0);
}
void Component::invokeRepeating(std::string_view operation, double delay, double period) {
  Engine::get().scheduler().invoke(this, operation, delay, period);
}
void Component::cancelInvoke(std::string_view operation) {
  Engine::get().scheduler().cancelInvoke(this, operation);
}
bool Component::isInvoking(std::string_view operation) const {
  return Engine::get().scheduler().isInvoking(this, operation);
}

void Routine::promise_type::unhandled_exception() {
  Log::error("a routine threw; exceptions are not part of the game's error handling");
  std::terminate();
}

}  // namespace rt
