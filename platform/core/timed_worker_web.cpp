// The browser build's timed worker: one thread only, so what has fallen due runs on the main
// thread inside advanceTo(), at the same point of the frame where the threaded worker's callbacks
// would have been waited for. The order (time, then the order made) and the rule that work made
// since the last advanceTo waits for the next one are the threaded worker's.
#include "platform/core/timed_worker.h"

#include <algorithm>

namespace rt {

namespace {
bool gInCallback = false;  // one thread: no need for thread_local
}

std::thread::id callingThread() {
  return gInCallback ? std::thread::id() : std::this_thread::get_id();
}

TimedWorker::TimedWorker(std::string who) : who_(std::move(who)) {}

TimedWorker::~TimedWorker() {
  stopWorker();
}

void TimedWorker::scheduleLocked(double delay, std::function<void()> fn) {
  if (stopping) return;
  incoming_.emplace(std::make_pair(now + std::max(0.0, delay), nextSeq_++), std::move(fn));
}

void TimedWorker::advanceTo(double seconds) {
  std::unique_lock lock(mutex);
  if (seconds > now) now = seconds;
  if (!incoming_.empty()) due_.merge(incoming_);
  if (busy_ || nothingDueLocked()) return;  // busy_: advanceTo from inside a callback
  ++wakes_;
  busy_ = true;
  while (!stopping && !nothingDueLocked()) {
    auto it = due_.begin();
    auto fn = std::move(it->second);
    due_.erase(it);
    // Off the lock, as on the worker thread: the callback takes it to touch the service.
    lock.unlock();
    const bool outer = gInCallback;
    gInCallback = true;
    fn();
    fn = nullptr;
    gInCallback = outer;
    lock.lock();
  }
  busy_ = false;
}

void TimedWorker::stopWorker() {
  Timed dropped, droppedIncoming;
  std::lock_guard lock(mutex);
  stopping = true;
  dropped.swap(due_);
  droppedIncoming.swap(incoming_);
  // The lock goes first, the dropped callbacks after it: released off the lock.
}

}  // namespace rt
