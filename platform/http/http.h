// The HTTP client the game's scripts use: GET a text, GET a picture. A request is sent at once;
// its answer arrives on the main thread, during the frame's main-thread queue, so a routine simply
// waits for it:
//
//   auto request = rt::Http::get().getText(url);
//   co_await rt::untilDone(request);
//   if (!request->result().connectionError) use(request->result().text);
//
// "Connection error" means no answer came: refused, timed out, too large, an address the client
// will not fetch. An answer with an error status is an answer; its body is there like any other.
#pragma once

#include <cassert>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/routine.h"

namespace rt {

// The limits every request of a client keeps. The defaults suit the game's small downloads.
struct HttpSettings {
  long connectTimeoutMs = 10'000;
  // A transfer that moves fewer bytes per second than this for lowSpeedSeconds is given up, so a
  // server that answers and then stalls cannot hold a request open for ever.
  long lowSpeedBytesPerSecond = 16;
  long lowSpeedSeconds = 15;
  // The whole request, from the first try to connect to the last byte: a server that drips just
  // above the low-speed floor is given up here, and its worker is free for the next request.
  long pictureDeadlineMs = 30'000;
  long textDeadlineMs = 10'000;
  // Counted as the body arrives; one byte more and the request fails.
  size_t maxBodyBytes = 4 * 1024 * 1024;
  long maxRedirects = 3;
  // A small file can decode to a huge picture; larger sides are refused before decoding.
  int maxPictureSide = 4096;
  int workerThreads = 4;
  // Honour http_proxy and the like. Tests switch it off so that nothing leaves the machine.
  bool environmentProxy = true;
  // Addresses without a scheme ("promo/TaxiRush.png") are files the game ships, relative to
  // assetDir. Local files, with or without "file://", are served only from inside localFiles;
  // an empty localFiles serves none.
  std::filesystem::path assetDir;
  std::filesystem::path localFiles;
};

struct HttpResult {
  bool connectionError = true;
  long status = 0;  // the HTTP status; 0 for local files
  std::string text;
  TextureRef picture;  // picture requests only; empty when the body is not a picture
};

class HttpRequest {
 public:
  explicit HttpRequest(std::string url) : url_(std::move(url)) {}
  const std::string& url() const { return url_; }
  bool done() const { return done_; }
  const HttpResult& result() const {
    assert(done_ && "read an HTTP result before it arrived");
    return result_;
  }
  // For backends, on the main thread.
  void complete(HttpResult result) {
    assert(!done_ && "an HTTP request completed twice");
    result_ = std::move(result);
    done_ = true;
  }

 private:
  std::string url_;
  HttpResult result_;
  bool done_ = false;
};

using HttpRequestRef = std::shared_ptr<HttpRequest>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpRequestRef getText(std::string url) = 0;
  virtual HttpRequestRef getPicture(std::string url) = 0;
};

// The client in use, main thread only. Without one installed, every request fails at once with a
// connection error (and an error line), so a build without networking still runs.
class Http {
 public:
  // Not owned; use(nullptr) before the installed client is destroyed.
  static void use(HttpClient* client);
  static HttpClient& get();
};

inline WaitUntil untilDone(HttpRequestRef request) {
  return waitUntil([request = std::move(request)] { return request->done(); });
}

}  // namespace rt
