// Timed routines: C++20 coroutines owned by a script.
//
//   rt::Routine Blink() {
//     while (true) { post->setActive(!post->activeSelf()); co_await rt::wait(0.5f); }
//   }
//   startRoutine(Blink());
//
// Waits are in game time unless they say otherwise, so every routine stands still at time scale 0.
// A routine resumes at the earliest in the frame after the one it suspended in, during the frame's
// routine phase. The body runs at once up to its first wait when started.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// libc++ before 15 (the browser build's) has coroutines only under std::experimental; clang finds
// them by their standard names once they are named in std.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace rt {

enum class WaitKind { NextFrame, GameTime, RealTime, Until };

struct WaitState {
  WaitKind kind = WaitKind::NextFrame;
  double until = 0;                 // game or real time at which the wait ends
  std::function<bool()> condition;  // WaitKind::Until
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using handle_type = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(handle_type h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  handle_type release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  handle_type h_;
};

namespace detail {
double gameTimeNow();
double realTimeNow();
}  // namespace detail

// co_await rt::wait(seconds): seconds of game time.
struct WaitSeconds {
  double seconds;
  bool realTime = false;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const {
    auto& w = h.promise().wait;
    w.kind = realTime ? WaitKind::RealTime : WaitKind::GameTime;
    w.until = (realTime ? detail::realTimeNow() : detail::gameTimeNow()) + seconds;
    w.condition = nullptr;
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const {
    h.promise().wait = WaitState{WaitKind::NextFrame, 0, nullptr};
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const {
    h.promise().wait = WaitState{WaitKind::Until, 0, condition};
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds wait(double gameSeconds) {
  return WaitSeconds{gameSeconds, false};
}
inline WaitSeconds waitRealtime(double realSeconds) {
  return WaitSeconds{realSeconds, true};
}
inline NextFrame nextFrame() {
  return {};
}
inline WaitUntil waitUntil(std::function<bool()> condition) {
  return {std::move(condition)};
}

// Identifies a started routine; stays valid (and simply stops nothing) after the routine ended.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

struct RoutineOptions {
  // By default a routine ends when its object stops being live; some scripts need theirs to live
  // through a pause that hides the object (the routine's waits still stand still at scale 0).
  bool survivesHide = false;
  std::string name;  // for stopping by name; filled in when started by name

  // A routine that goes on while its object is hidden by a pause (an end panel's, say).
  static RoutineOptions throughPauses() {
    RoutineOptions o;
    o.survivesHide = true;
    return o;
  }
};

}  // namespace rt
