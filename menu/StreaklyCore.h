// The generic base of the daily-reward rules: one live component of the concrete type T, kept
// across scene loads when asked; the tracked local time `now`, set from the device clock and
// moved on by each frame's real step; and the start notification. Header-only, as every
// concrete type instantiates it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/date_time.h"
#include "platform/clock/wall_clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

template <class T>
class StreaklyCore : public rt::Component {
 public:
  // A multicast notification. Subscribers keep the id they were given to leave again; raising
  // walks a copy, so a subscriber may leave during the call.
  template <class... Args>
  class Event {
   public:
    using Id = uint64_t;
    Id add(std::function<void(Args...)> fn) {
      subscribers_.emplace_back(next_, std::move(fn));
      return next_++;
    }
    void remove(Id id) {
      std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
    }
    size_t size() const { return subscribers_.size(); }
    void invoke(Args... args) const {
      auto copy = subscribers_;
      for (auto& [id, fn] : copy) fn(args...);
    }

   private:
    std::vector<std::pair<Id, std::function<void(Args...)>>> subscribers_;
    Id next_ = 1;
  };

  bool isSingleton = true;  // keep the object across scene loads
  std::string errorMessage;
  bool isErrorConnect = false;            // a tester's switch: the start reports an error instead
  rt::DateTime now;                       // the tracked local time
  int maxRetries = 3;                     // a designer's note; nothing reads it
  Event<bool, std::string> onInitialize;  // (error, message), once at the end of the start
  bool isInitialized = false;             // `now` has been set

  // The one live component of type T.
  static inline rt::Handle<T> _instance;

  // The live component: the registered one, else the first in the loaded scenes, else a new
  // one on an object of its own.
  static T* instance() {
    if (T* t = _instance.get()) return t;
    if (T* t = rt::findFirst<T>()) return t;
    return rt::engine().createObject(rt::typeOf<T>().name)->template addComponent<T>();
  }

  // Slots a concrete type may take over, in this order.
  virtual void TickTime() {
    if (!isInitialized) return;
    now = now + std::chrono::round<rt::TimeSpan>(
                    std::chrono::duration<double>(rt::Time::unscaledDeltaTime()));
  }
  void awake() override {
    if (isSingleton) keepAcrossLoads();
    if (!_instance)
      _instance = static_cast<T*>(this);
    else if (_instance.get() != this)
      rt::destroy(&gameObject());
  }
  void onAppPause(bool paused) override {
    if (!paused) RefreshTime();
  }

  void InitializeDate() {
    now = rt::WallClock::get().localNow();
    isInitialized = true;
  }
  void RefreshTime() { now = rt::WallClock::get().localNow(); }

  // The span as hours:minutes:seconds, two digits each at least. The hours are all the span's
  // hours, so a wait of more than a day reads 29:00:00 and not 05:00:00.
  static std::string GetFormattedTime(rt::TimeSpan span) {
    using namespace std::chrono;
    std::string sign = span < rt::TimeSpan::zero() ? "-" : "";
    const auto magnitude = span < rt::TimeSpan::zero() ? -span : span;
    const auto h = duration_cast<hours>(magnitude);
    const auto m = duration_cast<minutes>(magnitude - h);
    const auto s = duration_cast<seconds>(magnitude - h - m);
    return sign + twoDigits(h.count()) + ":" + twoDigits(m.count()) + ":" + twoDigits(s.count());
  }

 protected:
  // A copy of the calendar that came with a later scene is going away this frame.
  bool isDuplicate() const { return _instance.get() != static_cast<const T*>(this); }

 private:
  static std::string twoDigits(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

  void keepAcrossLoads() {
    // Surviving a load keeps a whole tree; under another root the window would take the rest of
    // that scene's interface with it.
    if (gameObject().parent()) {
      rt::Log::error(rt::typeOf<T>().name + " on \"" + gameObject().path() +
                     "\" is not a root object; it stays with its scene");
      return;
    }
    rt::engine().keepAcrossLoads(&gameObject());
  }
};
