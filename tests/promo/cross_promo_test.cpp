// Cross-promotion over the real HTTP client, against a server the test starts on 127.0.0.1 and
// against the promotion files the game ships.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/scheduler.h"
#include "platform/http/curl_http_client.h"
#include "platform/http/http_test_support.h"
#include "platform/http/local_http_server.h"
#include "platform/http/picture_decode.h"
#include "platform/ui/ui.h"
#include "promo/CrossPromotion.h"
#include "promo/LoadCp.h"
#include "promo/cpManager.h"

namespace rt::test {
namespace {

// Read once during static initialization, before any test runs. The same bytes serve twice: as
// bodies the local server sends and as input to decodePicture, which gives the pixels a fetched
// entry is compared with.
const std::string kBusPng = fileText(shippedAssets() / "promo" / "BusRoute.png");
const std::string kTaxiPng = fileText(shippedAssets() / "promo" / "TaxiRush.png");

// Runs the promotion scripts against real sockets. Nothing advances by itself: scripts start, and
// answers reach them, while a test runs frames through runFrame, runUntil or runUntilIdle.
class CrossPromoThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    // Http is given a pointer to a member of this fixture, so TearDown has to take it back before
    // the fixture is destroyed.
    Http::use(&client);
    auto& app = App::headless();
    // The headless app is shared by the tests, and some compare these lists whole, so URLs left
    // from an earlier test would make them fail.
    app.requestedUrls.clear();
    app.openedUrls.clear();
  }
  void TearDown() override { Http::use(nullptr); }

  // A manager made the way a scene makes one: woken now, started on the next frame.
  cpManager* makeManager(std::vector<Links> links) {
    GameObject* o = engine.createObject("PromoManager");
    auto* m = o->addComponent<cpManager>();
    // The entries go in after the component has woken but before the frame that starts it, so they
    // are complete when fetching begins.
    m->_links = std::move(links);
    return m;
  }
  // Link stays empty and CpTexture unset, which is how the waits below tell that an entry has not
  // been fetched yet.
  Links entry(std::string text, std::string image) {
    Links l;
    l.TextUrl = std::move(text);
    l.ImageUrl = std::move(image);
    return l;
  }
  // A copy of the shipped tile, pointed at entry `id` before it starts.
  LoadCp* makeTile(int id) {
    GameObject* o = engine.instantiate("PromoTile", {}, {});
    EXPECT_NE(o, nullptr);
    if (!o) return nullptr;
    auto* tile = o->getComponent<LoadCp>();
    tile->CpID = id;
    return tile;
  }
  // Every fetch of the manager and the tiles is a routine that ends once its answer is in, so no
  // routine left (after at least one frame, for scripts that start in it) means nothing is fetching
  // and nothing more will be asked for. Only a hang reaches the limit.
  bool runUntilIdle() {
    engine.runFrame(1.0 / 60);
    return runUntil(
        engine,
        [&] {
          // The queue is checked along with the routines, since work posted to the main thread
          // could still be waiting there when no routine is left.
          return engine.scheduler().routineCount() == 0 && engine.mainThreadQueue().size() == 0;
        },
        60);
  }
  // All the signs must agree. child(0) ties this to the tile's layout: the first child under the
  // picture is expected to be switched together with it.
  static bool showing(LoadCp* tile) {
    RawImage* image = tile->YourRawImage.get();
    return image->enabled() && image->texture &&
           image->gameObject().getComponent<Button>()->interactable &&
           image->gameObject().child(0)->activeSelf();
  }
  // Not the negation of showing: a tile with its picture enabled but its button still off is
  // neither, so a half-switched tile fails both checks. The texture is not looked at.
  static bool blank(LoadCp* tile) {
    RawImage* image = tile->YourRawImage.get();
    return !image->enabled() && !image->gameObject().getComponent<Button>()->interactable &&
           !image->gameObject().child(0)->activeSelf();
  }

  // Order matters: the client is built from the engine's queue, so the engine comes first. Members
  // are destroyed in reverse, so the client goes before the server and the engine.
  Engine engine;
  LocalHttpServer server;
  CurlHttpClient client{engine.mainThreadQueue(), testSettings()};
  LogCapture log;
};

// Runs in two stages. First the manager alone fetches three entries, the middle picture's
// connection being dropped; then tiles are added, so requests beyond the manager's own can be put
// down to a tile.
TEST_F(CrossPromoThreads, ASecondPictureThatFailsIsAskedForOnceMoreByItsTile) {
  server.route("/1.png", {200, kBusPng});
  server.route("/2.png", {.hangUp = true});
  server.route("/3.png", {200, kTaxiPng});
  for (const char* n : {"1", "2", "3"})
    server.route(std::string("/") + n + ".txt", {200, std::string("https://store.example/") + n});
  cpManager* m = makeManager({entry(server.url("/1.txt"), server.url("/1.png")),
                              entry(server.url("/2.txt"), server.url("/2.png")),
                              entry(server.url("/3.txt"), server.url("/3.png"))});
  auto& links = m->_links;
  // The entries are fetched side by side: wait for every fetch to end, the hung-up one included.
  ASSERT_TRUE(runUntil(engine, [&] { return links[2].CpTexture && !links[2].Link.empty(); }));
  ASSERT_TRUE(runUntilIdle());
  ASSERT_TRUE(links[0].CpTexture);
  ASSERT_TRUE(links[2].CpTexture);
  std::string why;
  // Comparing decoded pixels catches answers that land in the wrong entry: the bus belongs to 0
  // and the taxi to 2.
  EXPECT_EQ(links[0].CpTexture->rgba, decodePicture(kBusPng, 4096, "", why)->rgba);
  EXPECT_EQ(links[2].CpTexture->rgba, decodePicture(kTaxiPng, 4096, "", why)->rgba);
  EXPECT_FALSE(links[1].CpTexture);
  EXPECT_EQ(links[1].Link, "https://store.example/2") << "the link walk goes on by itself";
  EXPECT_EQ(server.hits("/2.png"), 1u) << "a failed entry is not retried";

  // Entry 1 has a link but no picture, so the tile asks for the picture alone: /2.png goes from
  // the manager's 1 hit to 2, while /2.txt stays at 1.
  LoadCp* second = makeTile(1);
  ASSERT_TRUE(runUntil(engine, [&] { return server.hits("/2.png") == 2; }));
  // The second hit shows that the request arrived, not that its failure has been handled, so the
  // checks below wait for idle.
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(server.hits("/2.png"), 2u) << "nothing asks for the picture after the tile did";
  EXPECT_EQ(server.hits("/2.txt"), 1u) << "the tile's entry already had its link";
  EXPECT_FALSE(links[1].CpTexture);
  EXPECT_TRUE(blank(second));

  // A tile whose picture is already there shows it in its first frame, asking for nothing.
  LoadCp* first = makeTile(0);
  engine.runFrame(1.0 / 60);
  EXPECT_TRUE(showing(first));
  EXPECT_EQ(first->YourRawImage->texture, links[0].CpTexture);
  EXPECT_EQ(server.hits("/1.png"), 1u);
  EXPECT_EQ(server.hits("/1.txt"), 1u);
}

TEST_F(CrossPromoThreads, ALinkIsOpenedExactlyAsFetchedLineBreakIncluded) {
  server.route("/game.png", {200, kBusPng});
  server.route("/game.txt", {200, "https://store.example/game\n"});
  cpManager* m = makeManager({entry(server.url("/game.txt"), server.url("/game.png"))});
  // Started alongside the manager: the tile fetches for itself too, and taps read the entry then.
  LoadCp* tile = makeTile(0);
  // Both are awaited because the tap needs an interactable button and reads the link from the
  // entry at that moment.
  ASSERT_TRUE(runUntil(engine, [&] { return showing(tile) && !m->_links[0].Link.empty(); }));
  EXPECT_EQ(m->_links[0].Link, "https://store.example/game\n");
  ASSERT_TRUE(tile->YourRawImage->gameObject().getComponent<Button>()->click());
  // The two records differ: requestedUrls keeps the address as the game passed it, line break
  // included, while openedUrls holds it with the trailing break gone.
  EXPECT_EQ(App::headless().requestedUrls,
            std::vector<std::string>{"https://store.example/game\n"});
  EXPECT_EQ(App::headless().openedUrls, std::vector<std::string>{"https://store.example/game"});
  EXPECT_TRUE(log.contains("link is https://store.example/game\n", LogLevel::Debug));
}

TEST_F(CrossPromoThreads, FailedFetchesLeaveTheEntryAsItWas) {
  // The fixture's client is built from the same settings, so a body of limit + 1 bytes is over by
  // exactly one.
  const size_t limit = testSettings().maxBodyBytes;
  RefusingPort refusing;
  server.route("/big.png", {200, std::string(limit + 1, 'p')});
  server.route("/big.txt", {200, std::string(limit + 1, 't')});
  server.route("/slow.png", {200, "", "", 30});
  server.route("/slow.txt", {200, "", "", 30});
  server.route("/missing.png", {404, "<html>no picture here</html>"});
  server.route("/missing.txt", {404, "no link here"});
  server.route("/last.png", {200, kTaxiPng});
  server.route("/last.txt", {200, "https://store.example/last"});
  struct Case {
    const char* what;
    std::string text, image;
    const char* link;  // what the entry's link should be afterwards
  };
  const std::vector<Case> cases = {
      {"body over the limit", server.url("/big.txt"), server.url("/big.png"), "https://kept/"},
      {"refused connection", refusing.url("/x.txt"), refusing.url("/x.png"), "https://kept/"},
      {"slow server", server.url("/slow.txt"), server.url("/slow.png"), "https://kept/"},
      // An error status is an answer: its body is the link, but it is no picture.
      {"error status", server.url("/missing.txt"), server.url("/missing.png"), "no link here"},
  };
  // One texture is shared by all the cases and later compared by pointer, so even an equal-looking
  // replacement would be noticed.
  auto kept = std::make_shared<Texture>();
  kept->name = "kept";
  std::vector<Links> links;
  for (auto& c : cases) {
    links.push_back(entry(c.text, c.image));
    // A picture and a link are in place from the start, so a failure that cleared or overwrote
    // them would be seen; an empty entry could not tell "left alone" from "wiped".
    links.back().Link = "https://kept/";
    links.back().CpTexture = kept;
  }
  links.push_back(entry(server.url("/last.txt"), server.url("/last.png")));
  cpManager* m = makeManager(std::move(links));
  ASSERT_TRUE(runUntil(
      engine, [&] { return m->_links.back().CpTexture && !m->_links.back().Link.empty(); }));
  // The entries are fetched side by side: the last one done says nothing of the others.
  ASSERT_TRUE(runUntilIdle());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(m->_links[i].CpTexture, kept);
    EXPECT_EQ(m->_links[i].Link, cases[i].link);
  }
  EXPECT_TRUE(log.contains("over " + std::to_string(limit) + " bytes", LogLevel::Error));
}

TEST_F(CrossPromoThreads, StatusTextsAreFetchedOnlyWhenAsked) {
  server.route("/game.txt", {200, "https://store.example/game"});
  server.route("/ads", {200, "2.5\n"});
  server.route("/banner", {200, "on\n"});
  server.route("/soon", {200, "soon"});
  struct Case {
    const char* what;
    bool backend;
    const char* adsPath;
    const char* version;
    std::string adsStatus;
    float adsVersion, appVersion;
  };
  const std::vector<Case> cases = {
      {"not asked", false, "/ads", "3.25", "", 0, 0},
      {"numbers", true, "/ads", "3.25", "2.5\n", 2.5f, 3.25f},
      {"not numbers", true, "/soon", "0.1.0", "soon", 0, 0},
  };
  auto& app = App::headless();
  const std::string appVersion = app.appVersion;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    // The server keeps counting across cases, so differences are taken: when the third case
    // starts, /banner already has 1 hit, and 2 - 1 gives the expected 1.
    const size_t adsHits = server.hits(c.adsPath), bannerHits = server.hits("/banner");
    app.appVersion = c.version;
    cpManager* m = makeManager({entry(server.url("/game.txt"), "")});
    m->isAdBackendCall = c.backend;
    m->AdsStatusLink = server.url(c.adsPath);
    m->bannerAdLink = server.url("/banner");
    // With the backend off no banner text will come, so waiting for it would time out; the link is
    // enough there.
    ASSERT_TRUE(runUntil(engine, [&] {
      return !m->_links[0].Link.empty() && (!c.backend || !m->getBannerStatus.empty());
    }));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(server.hits(c.adsPath) - adsHits, c.backend ? 1u : 0u);
    EXPECT_EQ(server.hits("/banner") - bannerHits, c.backend ? 1u : 0u);
    // The text is kept raw while the number is parsed from it: "2.5\n" stays as it is and gives
    // 2.5. "soon" gives 0, as does the app version "0.1.0".
    EXPECT_EQ(m->getAdsStatus, c.adsStatus);
    EXPECT_EQ(m->getBannerStatus, c.backend ? "on\n" : "");
    EXPECT_FLOAT_EQ(m->AdsVersionID, c.adsVersion);
    EXPECT_FLOAT_EQ(m->versionID, c.appVersion);
    if (c.adsStatus == "soon") {
      EXPECT_TRUE(log.contains("\"soon\"", LogLevel::Error)) << "a bad number is reported";
    }
    // The manager must be gone before the next case, since a second one gives way to the one
    // already living; the frame lets the destruction take effect.
    destroy(&m->gameObject());
    engine.runFrame(1.0 / 60);
  }
  app.appVersion = appVersion;
}

TEST_F(CrossPromoThreads, TilesWithoutAnEntryShowAndOpenNothing) {
  RefusingPort refusing;
  struct Case {
    const char* what;
    int id;
  };
  LoadCp* orphan = makeTile(0);
  engine.runFrame(1.0 / 60);
  orphan->OpenLink();
  EXPECT_TRUE(blank(orphan)) << "no manager";

  // With one entry, index 1 is just past the end and -1 before the start. Index 0 is valid, but
  // its address refuses connections, so it never gets a link or a picture.
  makeManager({entry(refusing.url("/x.txt"), refusing.url("/x.png"))});
  for (Case c : {Case{"index past the end", 1}, Case{"negative index", -1},
                 Case{"entry without a link yet", 0}}) {
    SCOPED_TRACE(c.what);
    LoadCp* tile = makeTile(c.id);
    ASSERT_TRUE(runUntilIdle());
    tile->OpenLink();
    EXPECT_TRUE(blank(tile));
  }
  // Covers all the OpenLink calls above, the orphan's included.
  EXPECT_EQ(App::headless().requestedUrls, std::vector<std::string>{});
}

TEST_F(CrossPromoThreads, ALaterManagerGivesWayAndTheFirstLivesThroughSceneLoads) {
  server.route("/first.txt", {200, "https://store.example/first"});
  cpManager* first = makeManager({entry(server.url("/first.txt"), "")});
  // The link is in before the scene load, so the last check can show that the entry's data
  // survived too.
  ASSERT_TRUE(runUntil(engine, [&] { return !first->_links[0].Link.empty(); }));
  const std::string scene = R"({"objects": [{"name": "Copy", "scripts": [{"class": "cpManager",
      "_links": [{"TextUrl": ")" +
                            server.url("/copy.txt") + R"(", "ImageUrl": ""}]}]}]})";
  ASSERT_TRUE(engine.loadSceneText(scene, "next scene"));
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(cpManager::instance.get(), first);
  EXPECT_EQ(engine.find("Copy"), nullptr);
  EXPECT_EQ(server.hits("/copy.txt"), 0u) << "the copy sent nothing before it went";
  EXPECT_EQ(first->_links[0].Link, "https://store.example/first");
}

// The game's own promotion files, through the test scene's tiles and buttons.
TEST_F(CrossPromoThreads, ShippedPromotionsLoadAndOpenTheirStorePages) {
  ASSERT_TRUE(engine.loadSceneFile(std::filesystem::path(__FILE__).parent_path() / "scenes" /
                                   "CrossPromo.json"));
  std::vector<LoadCp*> tiles;
  for (const char* slot :
       {"Canvas/Tiles/Slot0/Tile", "Canvas/Tiles/Slot1/Tile", "Canvas/Tiles/Slot2/Tile"})
    tiles.push_back(engine.find(slot)->getComponent<LoadCp>());
  auto& links = cpManager::instance->_links;
  ASSERT_TRUE(runUntil(engine, [&] {
    for (size_t i = 0; i < 3; ++i)
      if (!showing(tiles[i]) || links[i].Link.empty()) return false;
    return true;
  }));
  std::vector<std::string> expected;
  for (size_t i = 0; i < 3; ++i) {
    // The tile and the manager both fetched it; whichever came last is in the entry.
    EXPECT_EQ(tiles[i]->YourRawImage->texture->rgba, links[i].CpTexture->rgba);
    EXPECT_TRUE(tiles[i]->YourRawImage->gameObject().getComponent<Button>()->click());
    std::string link = links[i].Link;
    // rfind with start position 0 can match at index 0 only, so this is a prefix test.
    EXPECT_EQ(link.rfind("https://play.google.com/store/apps/details?id=com.roadtest.", 0), 0u)
        << link;
    // Cut at the first line break to match openedUrls; with no break, find returns npos and substr
    // keeps the whole link.
    expected.push_back(link.substr(0, link.find('\n')));
  }
  engine.find("Canvas/StoreButton")->getComponent<Button>()->click();
  engine.find("Canvas/MoreGamesButton")->getComponent<Button>()->click();
  expected.push_back("https://play.google.com/store/apps/dev?id=roadtest");
  expected.push_back("https://play.google.com/store/apps/details?id=com.roadtest.taxirush");
  // The list is compared whole, so order counts: the three tiles by slot, then the two buttons as
  // clicked.
  EXPECT_EQ(App::headless().openedUrls, expected);

  // This call must leave the ad hidden, so that the button's click afterwards is what shows it.
  engine.find("NoPromotion")->getComponent<CrossPromotion>()->CallCrossPromoAd();
  EXPECT_FALSE(engine.find("Canvas/PromoAd")->activeSelf());
  engine.find("Canvas/PromoButton")->getComponent<Button>()->click();
  EXPECT_TRUE(engine.find("Canvas/PromoAd")->activeSelf());
}

}  // namespace
}  // namespace rt::test
