// Installs the HTTP client for every engine that makes its systems (the game, the headless
// runner): libcurl's on the desktop, the browser's in the browser build. Local addresses are the
// promotion files the game ships under assets/promo/.
#include "platform/core/systems.h"
#ifdef __EMSCRIPTEN__
#include "platform/http/web_http_client.h"
#else
#include "platform/http/curl_http_client.h"
#endif

namespace rt {
namespace {

HttpSettings gameSettings(const Engine& engine) {
  HttpSettings s;
  s.assetDir = engine.assetDir();
  s.localFiles = engine.assetDir() / "promo";
  return s;
}

#ifdef __EMSCRIPTEN__
using GameHttpClient = WebHttpClient;
#else
using GameHttpClient = CurlHttpClient;
#endif

class HttpSystem final : public System {
 public:
  explicit HttpSystem(Engine& engine) : client_(engine.mainThreadQueue(), gameSettings(engine)) {
    Http::use(&client_);
  }
  ~HttpSystem() override {
    if (&Http::get() == &client_) Http::use(nullptr);
  }

 private:
  GameHttpClient client_;
};

const SystemRegistration kRegistration("http", 800, [](Engine& engine) -> std::unique_ptr<System> {
  return std::make_unique<HttpSystem>(engine);
});

}  // namespace
}  // namespace rt
