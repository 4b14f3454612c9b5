// The HTTP client of the game, on libcurl (opened by the first request for the network; the
// game's own files are read without it). Each request runs on one of a few worker threads
// (started when first needed) and its answer is handed to the main thread through the engine's
// main-thread queue; scripts never see another thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/main_thread_queue.h"
#include "platform/http/http.h"

namespace rt {

struct HttpTarget;

class CurlHttpClient final : public HttpClient {
 public:
  // `queue` must outlive the client.
  CurlHttpClient(MainThreadQueue& queue, HttpSettings settings);
  // Gives up the transfers in flight and joins the workers. Every request still completes, with a
  // connection error, on the queue's next drain.
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpRequestRef getText(std::string url) override { return submit(std::move(url), false); }
  HttpRequestRef getPicture(std::string url) override { return submit(std::move(url), true); }

  const HttpSettings& settings() const { return settings_; }

 private:
  struct Job {
    HttpRequestRef request;
    std::string url;  // a copy: workers never touch the request itself
    bool picture = false;
  };

  HttpRequestRef submit(std::string url, bool picture);
  void work();
  HttpResult perform(const Job& job) const;
  // The game's own files are read here, without libcurl.
  HttpResult readLocal(const Job& job, const HttpTarget& target) const;
  // The body as the text or the picture asked for.
  void answer(const Job& job, std::string body, HttpResult& result) const;
  void deliver(Job job, HttpResult result);

  MainThreadQueue& queue_;
  const HttpSettings settings_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;  // guarded by mutex_
  size_t idle_ = 0;       // guarded by mutex_
  std::vector<std::thread> workers_;
};

}  // namespace rt
