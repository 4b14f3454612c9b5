// Installs the libcurl client for every engine that makes its systems (the game, the headless
// runner). Local addresses are the promotion files the game ships under assets/promo/.
#include "platform/core/systems.h"
#include "platform/http/curl_http_client.h"

namespace rt {
namespace {

HttpSettings gameSettings(const Engine& engine) {
  HttpSettings s;
  s.assetDir = engine.assetDir();
  s.localFiles = engine.assetDir() / "promo";
  return s;
}

class HttpSystem final : public System {
 public:
  explicit HttpSystem(Engine& engine) : client_(engine.mainThreadQueue(), gameSettings(engine)) {
    Http::use(&client_);
  }
  ~HttpSystem() override {
    if (&Http::get() == &client_) Http::use(nullptr);
  }

 private:
  CurlHttpClient client_;
};

const SystemRegistration kRegistration("http", 800, [](Engine& engine) -> std::unique_ptr<System> {
  return std::make_unique<HttpSystem>(engine);
});

}  // namespace
}  // namespace rt
