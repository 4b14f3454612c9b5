#include "platform/http/http.h"

#include "platform/core/log.h"
#include "platform/core/value.h"

namespace rt {
namespace {

class OfflineClient final : public HttpClient {
 public:
  HttpRequestRef getText(std::string url) override { return refuse(std::move(url)); }
  HttpRequestRef getPicture(std::string url) override { return refuse(std::move(url)); }

 private:
  static HttpRequestRef refuse(std::string url) {
    Log::error("no HTTP client in use: GET " + Value(url).toString() + " not sent");
    auto request = std::make_shared<HttpRequest>(std::move(url));
    // A default result already means a connection error; the request is done before the caller
    // receives it.
    request->complete({});
    return request;
  }
};

HttpClient* gClient = nullptr;

}  // namespace

void Http::use(HttpClient* client) {
  gClient = client;
}

HttpClient& Http::get() {
  static OfflineClient offline;
  return gClient ? *gClient : offline;
}

}  // namespace rt
