#include "platform/core/timed_worker.h"

#include <algorithm>
#include <chrono>

#include "platform/core/log.h"

namespace rt {

namespace {
constexpr auto kDeliveryWarning = std::chrono::seconds(2);
}

std::thread::id callingThread() {
  return std::this_thread::get_id();
}

TimedWorker::TimedWorker(std::string who) : who_(std::move(who)) {
  worker_ = std::thread([this] { run(); });
}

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
  // Nothing has fallen due: the worker sleeps on and the frame goes on at once.
  if (!busy_ && nothingDueLocked()) return;
  ++wakes_;
  wake_.notify_all();
  // A callback that never returns (a game bug) must not freeze the frame for good.
  const bool delivered = idle_.wait_for(lock, kDeliveryWarning,
                                        [&] { return stopping || (!busy_ && nothingDueLocked()); });
  if (!delivered) Log::error(who_ + ": callbacks took over 2 s; the frame goes on");
}

void TimedWorker::run() {
  std::unique_lock lock(mutex);
  while (true) {
    wake_.wait(lock, [&] { return stopping || !nothingDueLocked(); });
    if (stopping) break;
    auto it = due_.begin();
    auto fn = std::move(it->second);
    due_.erase(it);
    busy_ = true;
    lock.unlock();
    fn();
    fn = nullptr;  // what the callback holds is released off the lock, too
    lock.lock();
    busy_ = false;
    if (nothingDueLocked()) idle_.notify_all();
  }
  idle_.notify_all();
}

void TimedWorker::stopWorker() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  Timed dropped, droppedIncoming;
  std::lock_guard lock(mutex);
  dropped.swap(due_);
  droppedIncoming.swap(incoming_);
}

}  // namespace rt
