// Timed routines and delayed calls of every script, resumed in the frame's routine phase.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace rt {

class Component;

class Scheduler {
 public:
  RoutineHandle start(Component* owner, Routine routine, RoutineOptions options);
  void stop(RoutineHandle handle);
  void stopByName(const Component* owner, std::string_view name);
  void stopAll(const Component* owner);
  // The object of `owner` stopped being live: its routines end unless they survive hiding.
  void ownerHidden(const Component* owner);
  size_t routineCount() const;
  bool running(RoutineHandle handle) const;

  void invoke(Component* owner, std::string_view op, double delay, double period);
  void cancelInvoke(const Component* owner, std::string_view op);
  bool isInvoking(const Component* owner, std::string_view op) const;

  // Runs what is due this frame: routines first (in start order), then delayed calls.
  void runDue(uint64_t frame);
  void clear();
  ~Scheduler();

 private:
  struct Entry {
    uint64_t id;
    Handle<Component> owner;
    const Component* ownerKey;
    Routine::handle_type coro;
    RoutineOptions options;
    uint64_t suspendedFrame;
    bool dead = false;
    bool running = false;
  };
  struct Delayed {
    Handle<Component> owner;
    const Component* ownerKey;
    std::string op;
    double due;
    double period;  // 0: once
    uint64_t scheduledFrame;
    bool dead = false;
  };

  std::vector<std::unique_ptr<Entry>> routines_;
  std::vector<Delayed> delayed_;
  uint64_t nextId_ = 1;
  uint64_t frame_ = 0;
  bool resume(Entry& e);
  void kill(Entry& e);
};

}  // namespace rt
