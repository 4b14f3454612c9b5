/*
 * Runs scripts' coroutines and delayed operation calls, both driven by one runDue() pass per
 * frame. start() takes over a coroutine and runs it to its first wait; later passes read the wait
 * stored in its promise and resume it when due. Stopping marks entries dead, and runDue() erases
 * them after its loops, because scripts may start, stop or schedule things while those loops run.
 * `owner` is checked for null before a pass uses it, while `ownerKey` serves only for comparison.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace rt {

namespace {
// Accumulated frame steps drift by a few ulps; a wait of exactly 1 s must end on the 50th
// 0.02 s frame, not the 51st.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::clear() {
  for (auto& e : routines_)
    if (e->coro) e->coro.destroy();
  routines_.clear();
  delayed_.clear();
}

RoutineHandle Scheduler::start(Component* owner, Routine routine, RoutineOptions options) {
  // A refused routine has not run any of its body, because it starts suspended, and the Routine
  // parameter destroys it on return.
  if (!routine) return {};
  if (!options.survivesHide && !owner->gameObject().live()) {
    Log::error("routine not started: \"" + owner->gameObject().path() + "\" is hidden");
    return {};
  }
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->owner = owner;
  e->ownerKey = owner;
  e->coro = routine.release();
  e->options = std::move(options);
  e->suspendedFrame = detail::clock().frame;
  // The body may start further routines and make the vector reallocate. The Entry itself lives on
  // the heap, so this pointer stays good.
  Entry* raw = e.get();
  routines_.push_back(std::move(e));
  // The body runs at once up to its first wait.
  RoutineHandle h{raw->id};
  resume(*raw);
  return h;
}

// Returns false once the routine is finished or was stopped during the run. `running` makes a
// kill() from inside the body only set `dead`; the coroutine is then destroyed here, after it has
// suspended.
bool Scheduler::resume(Entry& e) {
  e.running = true;
  e.coro.resume();
  e.running = false;
  e.suspendedFrame = detail::clock().frame;
  if (e.coro.done() || e.dead) {
    kill(e);
    return false;
  }
  return true;
}

void Scheduler::kill(Entry& e) {
  e.dead = true;
  // A routine that stops itself is destroyed once it has suspended, never while it runs.
  if (e.running || !e.coro) return;
  e.coro.destroy();
  e.coro = {};
}

void Scheduler::stop(RoutineHandle handle) {
  for (auto& e : routines_)
    if (e->id == handle.id && !e->dead) kill(*e);
}

void Scheduler::stopByName(const Component* owner, std::string_view name) {
  for (auto& e : routines_)
    if (e->ownerKey == owner && !e->dead && e->options.name == name) kill(*e);
}

// Unlike ownerHidden(), this also ends routines that survive hiding and cancels the owner's
// delayed calls.
void Scheduler::stopAll(const Component* owner) {
  for (auto& e : routines_)
    if (e->ownerKey == owner && !e->dead) kill(*e);
  for (auto& d : delayed_)
    if (d.ownerKey == owner) d.dead = true;
}

void Scheduler::ownerHidden(const Component* owner) {
  for (auto& e : routines_)
    if (e->ownerKey == owner && !e->dead && !e->options.survivesHide) kill(*e);
}

// Dead entries stay in the list until the next pass, so they have to be left out of the count.
size_t Scheduler::routineCount() const {
  return std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->dead; });
}

bool Scheduler::running(RoutineHandle handle) const {
  for (auto& e : routines_)
    if (e->id == handle.id) return !e->dead;
  return false;
}

// The operation is looked up now so that a wrong name is reported where it is scheduled. A period
// of 0 or less means a single call.
void Scheduler::invoke(Component* owner, std::string_view op, double delay, double period) {
  const OpInfo* info = owner->type().op(op);
  if (!info || info->arg != ArgKind::None) {
    Log::error("cannot schedule \"" + std::string(op) + "\" on " + owner->type().name +
               ": no such operation without argument");
    return;
  }
  if (period < 0) period = 0;
  delayed_.push_back(Delayed{owner, owner, std::string(op), detail::clock().gameTime + delay,
                             period, detail::clock().frame, false});
}

// An empty `op` matches every delayed call of the owner.
void Scheduler::cancelInvoke(const Component* owner, std::string_view op) {
  for (auto& d : delayed_)
    if (d.ownerKey == owner && (op.empty() || d.op == op)) d.dead = true;
}

bool Scheduler::isInvoking(const Component* owner, std::string_view op) const {
  for (auto& d : delayed_)
    if (!d.dead && d.ownerKey == owner && (op.empty() || d.op == op)) return true;
  return false;
}

void Scheduler::runDue(uint64_t frame) {
  const auto& clock = detail::clock();
  // Routines started during this pass are appended; they already ran up to their first wait.
  size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *routines_[i];
    // A routine that already ran this frame waits for a later one: started in frame 10, it is
    // passed over in pass 10 and considered in pass 11.
    if (e.dead || e.suspendedFrame >= frame) continue;
    if (!e.owner) {
      kill(e);
      continue;
    }
    bool due = false;
    switch (e.coro.promise().wait.kind) {
      case WaitKind::NextFrame:
        due = true;
        break;
      case WaitKind::GameTime:
        // With `until` at 1.0 and accumulated time at 0.99999999, the sum is 1.00000009 and the
        // wait ends in this frame.
        due = clock.gameTime + kTimeEpsilon >= e.coro.promise().wait.until;
        break;
      case WaitKind::RealTime:
        due = clock.realTime + kTimeEpsilon >= e.coro.promise().wait.until;
        break;
      case WaitKind::Until: {
        auto& cond = e.coro.promise().wait.condition;
        due = !cond || cond();
        break;
      }
    }
    if (due && !e.dead) resume(e);
  }
  // Erasing waits until the loop is over, since it would shift the indices and free the entry that
  // `e` refers to.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](auto& e) { return e->dead && !e->coro; }),
                  routines_.end());

  // Calls scheduled by the operations below land past this count and wait for a later pass.
  size_t dcount = delayed_.size();
  for (size_t i = 0; i < dcount; ++i) {
    if (delayed_[i].dead || delayed_[i].scheduledFrame >= frame) continue;
    if (clock.gameTime + kTimeEpsilon < delayed_[i].due) continue;
    Component* c = delayed_[i].owner.get();
    if (!c) {
      delayed_[i].dead = true;
      continue;
    }
    // The call may schedule more and reallocate delayed_, so the name is copied and the entry
    // updated beforehand. It also lets an operation cancel its own repetition.
    std::string op = delayed_[i].op;
    // With a period of 0.5, a call due at 1.0 but made at 1.01 is next due at 1.5, not 1.51. After
    // a long frame, missed calls are made up one per pass.
    if (delayed_[i].period > 0)
      delayed_[i].due += delayed_[i].period;  // keeps its period instead of drifting with frames
    else
      delayed_[i].dead = true;
    if (const OpInfo* info = c->type().op(op)) info->call(*c, Value());
  }
  delayed_.erase(
      std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return d.dead; }),
      delayed_.end());
  frame_ = frame;
}

}  // namespace rt
