// A worker thread that runs callbacks on a simulated clock, for the stand-in services (the ad
// network, the consent service) that answer on a thread of their own the way real ones do.
// What is scheduled waits for the next advanceTo(), which releases it, moves the clock, and waits
// until everything that has fallen due has run: callbacks never run while the main thread is in
// the middle of a frame, and a frame sees the answers that were due by its time. The browser build
// has no threads: there advanceTo() runs what is due itself (timed_worker_web.cpp).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace rt {

// The thread the calling code runs on, as the services' callers see it: std::this_thread's, except
// in the browser build while a timed worker's callbacks run (on the main thread there), which
// count as a thread of their own (std::thread::id()). Code that answers at once on the main thread
// and queues an answer from any other thread so queues them there as it does on the desktop.
std::thread::id callingThread();

class TimedWorker {
 public:
  // `who` names the service in the warning about callbacks that do not return.
  explicit TimedWorker(std::string who);
  ~TimedWorker();
  TimedWorker(const TimedWorker&) = delete;
  TimedWorker& operator=(const TimedWorker&) = delete;

  // Guards the clock, the queues and whatever state the owning service keeps beside them.
  mutable std::mutex mutex;
  double now = 0;         // seconds on the simulated clock; read under `mutex`
  bool stopping = false;  // set by stopWorker(); read under `mutex`

  // Runs `fn` on the worker once the clock has passed now + delay (from the next advanceTo on).
  // Expects `mutex` held; does nothing once stopping.
  void scheduleLocked(double delay, std::function<void()> fn);
  // Moves the clock (never back), releases what was scheduled since the last call and waits
  // until all that is due has run; after 2 s it logs an error and returns all the same. With
  // nothing due it neither wakes the worker nor waits.
  void advanceTo(double seconds);
  // How many times advanceTo() has woken the worker; read under `mutex`.
  uint64_t wakesLocked() const { return wakes_; }
  // Stops and joins the worker; callbacks not yet run are dropped (released off the lock, since
  // what they hold may hold the service). Safe to call twice. A class built on this one calls it
  // before its own members go: the destructor here runs after theirs.
  void stopWorker();

 private:
  using Timed = std::map<std::pair<double, uint64_t>, std::function<void()>>;  // time, order made
  bool nothingDueLocked() const { return due_.empty() || due_.begin()->first.first > now; }
  void run();

  const std::string who_;
  std::condition_variable wake_;  // the worker: something fell due, or stop
  std::condition_variable idle_;  // advanceTo: nothing due is left
  bool busy_ = false;
  Timed due_;       // released to the worker: delivered once their time has come
  Timed incoming_;  // made since the last advanceTo, held back until the next one
  uint64_t nextSeq_ = 0;
  uint64_t wakes_ = 0;
  std::thread worker_;
};

}  // namespace rt
