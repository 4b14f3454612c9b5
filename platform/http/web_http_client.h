// The HTTP client of the browser build, on the browser's own requests (emscripten_fetch): one
// thread, so a request runs in the browser while the game plays on, and its answer is handed to
// the frame through the engine's main-thread queue, as the desktop client's is. The limits are the
// desktop's: the body's size (the transfer is aborted at the first byte over), the whole
// request's deadline, and the same address check. The browser follows redirects by its own rules.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/core/main_thread_queue.h"
#include "platform/http/http.h"

struct emscripten_fetch_t;

namespace rt {

struct HttpTarget;

class WebHttpClient final : public HttpClient {
 public:
  // `queue` must outlive the client.
  WebHttpClient(MainThreadQueue& queue, HttpSettings settings);
  // Aborts the transfers in flight; their requests complete with a connection error.
  ~WebHttpClient() override;
  WebHttpClient(const WebHttpClient&) = delete;
  WebHttpClient& operator=(const WebHttpClient&) = delete;

  HttpRequestRef getText(std::string url) override { return submit(std::move(url), false); }
  HttpRequestRef getPicture(std::string url) override { return submit(std::move(url), true); }

  const HttpSettings& settings() const { return settings_; }

  struct Transfer;

 private:
  HttpRequestRef submit(std::string url, bool picture);
  HttpResult readLocal(const std::string& url, bool picture, const HttpTarget& target) const;
  void answer(const std::string& url, bool picture, std::string body, HttpResult& result) const;
  void deliver(HttpRequestRef request, HttpResult result);
  // The browser's callbacks, on the main thread between frames.
  static void onSuccess(emscripten_fetch_t* fetch);
  static void onError(emscripten_fetch_t* fetch);
  static void onProgress(emscripten_fetch_t* fetch);
  void finish(emscripten_fetch_t* fetch, bool answered);
  void abort(emscripten_fetch_t* fetch);

  MainThreadQueue& queue_;
  const HttpSettings settings_;
  std::map<emscripten_fetch_t*, std::unique_ptr<Transfer>> inFlight_;
};

}  // namespace rt
