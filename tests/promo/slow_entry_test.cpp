// One slow promotion server holds back only its own entry: the others' pictures arrive while it
// drips, and it fails at its deadline like any other failure.
#include <gtest/gtest.h>

#include "platform/http/curl_http_client.h"
#include "platform/http/http_test_support.h"
#include "platform/http/local_http_server.h"
#include "platform/ui/ui.h"
#include "promo/LoadCp.h"
#include "promo/cpManager.h"

namespace rt::test {
namespace {

TEST(CrossPromoSlowEntry, OtherTilesGetTheirPicturesWhileOneServerDrips) {
  const std::string png = fileText(shippedAssets() / "promo" / "TaxiRush.png");
  Engine engine;
  LocalHttpServer server;
  server.route("/0.png", {.status = 200, .body = png, .dripBytesPerSecond = 32});
  server.route("/1.png", {200, png});
  server.route("/2.png", {200, png});
  for (const char* n : {"0", "1", "2"})
    server.route(std::string("/") + n + ".txt", {200, std::string("https://store.example/") + n});
  HttpSettings s = testSettings();
  s.maxBodyBytes = png.size() + 1;
  s.pictureDeadlineMs = 3000;
  LogCapture log;
  CurlHttpClient client(engine.mainThreadQueue(), s);
  Http::use(&client);

  GameObject* o = engine.createObject("PromoManager");
  auto* m = o->addComponent<cpManager>();
  for (const char* n : {"0", "1", "2"}) {
    Links l;
    l.TextUrl = server.url(std::string("/") + n + ".txt");
    l.ImageUrl = server.url(std::string("/") + n + ".png");
    m->_links.push_back(l);
  }
  auto& links = m->_links;
  // The slow entry is first, so a walk in order would reach none of the others before it ends.
  ASSERT_TRUE(runUntil(
      engine,
      [&] {
        return links[1].CpTexture && links[2].CpTexture && !links[0].Link.empty() &&
               !links[2].Link.empty();
      },
      60));
  EXPECT_FALSE(links[0].CpTexture);
  EXPECT_FALSE(loggedTogether(log, server.url("/0.png"), "deadline"))
      << "the others waited for the slow entry to fail";
  EXPECT_EQ(links[0].Link, "https://store.example/0");

  ASSERT_TRUE(runUntil(
      engine, [&] { return loggedTogether(log, server.url("/0.png"), "deadline of 3000 ms"); },
      60));
  EXPECT_FALSE(links[0].CpTexture);
  Http::use(nullptr);
}

}  // namespace
}  // namespace rt::test
