// Weak references between scene objects and scripts.
//
// Every Object owns a small anchor block that points back at it. A Handle shares the anchor, so it
// reads empty as soon as the object is gone, however many copies of it scripts keep (a static
// `instance` included). Destroying is deferred to the end of the frame, so a handle stays valid for
// the rest of the frame in which destroy was asked for.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace rt {

class Object;

// The target is atomic so that reading a handle on another thread is not a data race. It is no
// licence to use the object there: the main thread may destroy it the moment after. Callbacks
// from other threads carry their handles to the main-thread queue and read them there.
struct Anchor {
  explicit Anchor(Object* o) : target(o) {}
  std::atomic<Object*> target;
};

class Object {
 public:
  Object() : anchor_(std::make_shared<Anchor>(this)) {}
  virtual ~Object() { releaseHandles(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }
  // Empties every handle to this object. Whoever frees an object calls it before the object's own
  // destructor runs: a handle read on another thread meanwhile must see nothing rather than an
  // object whose derived part is already gone. (The base destructor calls it again, harmlessly.)
  void releaseHandles() { anchor_->target.store(nullptr, std::memory_order_release); }
  // True from the moment destroy is asked for until the object is gone at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

 private:
  friend class Engine;
  std::shared_ptr<Anchor> anchor_;
  bool destroyPending_ = false;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : anchor_(p ? static_cast<const Object*>(p)->anchor() : nullptr) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& o) : Handle(o.get()) {}

  T* get() const {
    Object* o = anchor_ ? anchor_->target.load(std::memory_order_acquire) : nullptr;
    return static_cast<T*>(o);
  }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferencing an empty handle");
    return p;
  }
  T& operator*() const { return *operator->(); }
  // Whether the object is still there, without touching it: the one question another thread may
  // ask of a handle (the pointer itself is for the main thread, which owns the object).
  explicit operator bool() const {
    return anchor_ && anchor_->target.load(std::memory_order_acquire) != nullptr;
  }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { anchor_.reset(); }

 private:
  std::shared_ptr<Anchor> anchor_;
};

}  // namespace rt
