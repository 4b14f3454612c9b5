// The libcurl client against a server the test starts on 127.0.0.1: answers reach the main thread
// only through the frame, and every limit turns a bad address or a bad answer into a connection
// error with a line saying why.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/http/curl_http_client.h"
#include "platform/http/http_test_support.h"
#include "platform/http/local_http_server.h"
#include "platform/http/picture_decode.h"

namespace rt::test {
namespace {

namespace fs = std::filesystem;

// A folder of local files for the client to serve, beside a file it must not serve.
class LocalFiles {
 public:
  // mkdtemp fills in the X's of tmpl in place, so root_ is copied from it only afterwards, and
  // test processes running side by side get separate folders.
  LocalFiles() {
    std::string tmpl = (fs::temp_directory_path() / "roadtest-http-XXXXXX").string();
    if (mkdtemp(tmpl.data())) root_ = tmpl;
    fs::create_directories(root_ / "promo" / "Game Two");
    write(root_ / "secret.txt", "secret");
    write(root_ / "promo" / "inside.txt", "inside");
    // The space and the percent sign can only be reached through a file URL as %20 and %25, which
    // shows that the name is decoded.
    write(root_ / "promo" / "Game Two" / "link%.txt", "spaced");
    // One byte over the limit, the smallest size that has to be refused.
    write(root_ / "promo" / "big.txt", std::string(testSettings().maxBodyBytes + 1, 'x'));
    // A link's relative target is resolved from the folder holding the link, so this leads out of
    // promo to secret.txt.
    fs::create_symlink("../secret.txt", root_ / "promo" / "escape.txt");
  }
  ~LocalFiles() {
    std::error_code ec;
    // The error_code form does not throw on a file system error; an exception leaving a destructor
    // would end the whole test program.
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  std::string fileUrl(const std::string& relative) const {
    return "file://" + (root_ / relative).string();
  }

 private:
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  fs::path root_;
};

// The member order matters. The client is built from the engine's queue and from settings(), which
// reads files, so engine and files must come before it. Members are destroyed in reverse, so the
// client goes while the queue, the server and the folder still exist.
class HttpClientThreads : public ::testing::Test {
 protected:
  HttpSettings settings() const {
    HttpSettings s = testSettings();
    s.assetDir = files.root();
    // Narrower than assetDir: secret.txt lies inside the asset folder but outside the part that
    // may be served.
    s.localFiles = files.root() / "promo";
    return s;
  }
  // Sends every request at once, then runs frames until all have completed.
  std::vector<HttpRequestRef> fetchAll(const std::vector<std::string>& urls,
                                       bool pictures = false) {
    std::vector<HttpRequestRef> out;
    for (auto& u : urls) out.push_back(pictures ? client.getPicture(u) : client.getText(u));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used here.
    // Requests may therefore come back still open, and callers check done() themselves.
    EXPECT_TRUE(runUntil(engine, [&] {
      for (auto& r : out)
        if (!r->done()) return false;
      return true;
    })) << "requests still open after the time limit";
    return out;
  }
  HttpResult fetch(const std::string& url, bool picture = false) {
    auto r = fetchAll({url}, picture).front();
    // A request that timed out gives an empty result instead of reading one that is not there;
    // fetchAll has already recorded the failure.
    return r->done() ? r->result() : HttpResult{};
  }

  Engine engine;
  LocalFiles files;
  LocalHttpServer server;
  CurlHttpClient client{engine.mainThreadQueue(), settings()};
  LogCapture log;
};

TEST_F(HttpClientThreads, AnswersArriveOnlyWhenAFrameDrainsTheQueue) {
  server.route("/hello", {200, "hello"});
  server.route("/gone", {404, "no such page"});
  auto request = client.getText(server.url("/hello"));
  // Waits on the queue, not on the request: a size of 1 means the answer has been handed over but
  // no frame has delivered it yet.
  ASSERT_TRUE(runUntil(
      engine, [&] { return engine.mainThreadQueue().size() == 1; }, 15))
      << "the worker never handed the answer over";
  // The runUntil above ran its last frame before the answer was queued.
  EXPECT_FALSE(request->done()) << "the worker completed the request itself";
  engine.runFrame(1.0 / 60);
  ASSERT_TRUE(request->done());
  EXPECT_FALSE(request->result().connectionError);
  EXPECT_EQ(request->result().status, 200);
  EXPECT_EQ(request->result().text, "hello");

  // An error status is still an answer, body and all.
  HttpResult missing = fetch(server.url("/gone"));
  EXPECT_FALSE(missing.connectionError);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.text, "no such page");
}

// Whether this process has libcurl loaded, asked without loading it.
bool curlLoaded() {
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  // A successful dlopen adds a reference even with RTLD_NOLOAD. Without giving it back, merely
  // asking would keep the library loaded.
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST_F(HttpClientThreads, LibcurlIsOpenedByTheFirstRequestForTheNetwork) {
  // ctest runs each test in a process of its own; run together, an earlier test may have
  // opened it already.
  if (curlLoaded()) GTEST_SKIP() << "libcurl was opened by an earlier test of this process";
  engine.runFrame(1.0 / 60);
  EXPECT_FALSE(curlLoaded()) << "a client that has fetched nothing opened libcurl";
  HttpResult local = fetch("promo/inside.txt");
  EXPECT_FALSE(local.connectionError);
  // Nothing was exchanged over HTTP, so the status stays 0 even though the read succeeded; callers
  // cannot take 200 as the only sign of success.
  EXPECT_EQ(local.status, 0);
  EXPECT_EQ(local.text, "inside");
  EXPECT_FALSE(curlLoaded()) << "reading one of the game's own files opened libcurl";
  server.route("/hello", {200, "hello"});
  EXPECT_EQ(fetch(server.url("/hello")).text, "hello");
  // Also proves that curlLoaded() can answer true, without which the two false results above would
  // mean little.
  EXPECT_TRUE(curlLoaded());
}

TEST_F(HttpClientThreads, PicturesAreDecodedAndABodyThatIsNoPictureIsReported) {
  server.route("/taxi.png", {200, fileText(shippedAssets() / "promo" / "TaxiRush.png")});
  server.route("/page.png", {200, "<html>not a picture</html>"});
  HttpResult taxi = fetch(server.url("/taxi.png"), true);
  ASSERT_FALSE(taxi.connectionError);
  ASSERT_TRUE(taxi.picture);
  EXPECT_EQ(taxi.picture->width, 64);
  EXPECT_EQ(taxi.picture->height, 64);
  // 64 x 64 pixels of four bytes each are 16384 bytes. Asserted, because the next check reads the
  // first four.
  ASSERT_EQ(taxi.picture->rgba.size(), 64u * 64 * 4);
  // The top-left pixel of the taxi sign is its yellow, fully opaque.
  EXPECT_EQ(std::vector<int>(taxi.picture->rgba.begin(), taxi.picture->rgba.begin() + 4),
            (std::vector<int>{250, 210, 0, 255}));

  HttpResult page = fetch(server.url("/page.png"), true);
  // The server did answer, so this is no connection error; the only sign in the result is the
  // missing picture, and callers have to check for both.
  EXPECT_FALSE(page.connectionError);
  EXPECT_FALSE(page.picture);
  EXPECT_TRUE(loggedTogether(log, server.url("/page.png"), "not a picture"));
}

TEST_F(HttpClientThreads, ClientLimits) {
  const size_t limit = testSettings().maxBodyBytes;
  RefusingPort refusing;
  server.route("/small", {200, "small"});
  server.route("/at-limit", {200, std::string(limit, 'a')});
  server.route("/over-limit", {200, std::string(limit + 1, 'o')});
  // The third value is where a redirect points. hop1, hop2 and hop3 use up three redirects before
  // /small answers, while /loop is given up after three, which makes four hits in all.
  server.route("/hop1", {302, "", "/hop2"});
  server.route("/hop2", {302, "", "/hop3"});
  server.route("/hop3", {302, "", "/small"});
  server.route("/loop", {302, "", "/loop"});
  server.route("/to-file", {302, "", files.fileUrl("promo/inside.txt")});
  server.route("/stall", {200, "", "", 30});

  struct Case {
    const char* what;
    std::string address;
    bool answered;
    std::string expected;  // the body, or what the line beside the address says went wrong
  };
  const std::string ftp = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/by-ftp";
  const std::vector<Case> cases = {
      {"http", server.url("/small"), true, "small"},
      {"three redirects", server.url("/hop1"), true, "small"},
      {"body at the limit", server.url("/at-limit"), true, std::string(limit, 'a')},
      {"shipped file, relative", "promo/inside.txt", true, "inside"},
      {"shipped file, file URL", files.fileUrl("promo/inside.txt"), true, "inside"},
      {"file URL, encoded name", files.fileUrl("promo/Game%20Two/link%25.txt"), true, "spaced"},
      {"other protocol", ftp, false, "only http, https"},
      {"no address", "", false, "no address"},
      {"relative path out", "promo/../secret.txt", false, "outside"},
      {"file URL out", files.fileUrl("secret.txt"), false, "outside"},
      {"encoded dots out", files.fileUrl("promo/%2E%2E/secret.txt"), false, "outside"},
      {"link out", "promo/escape.txt", false, "outside"},
      {"file on another host", "file://example.com" + (files.root() / "promo/inside.txt").string(),
       false, "refused"},
      {"redirect to a file", server.url("/to-file"), false, "failed"},
      {"too many redirects", server.url("/loop"), false, "failed"},
      {"body over the limit", server.url("/over-limit"), false, "over"},
      {"local file over the limit", "promo/big.txt", false, "over"},
      {"refused connection", refusing.url("/x"), false, "failed"},
      {"stalled server", server.url("/stall"), false, "failed"},
  };
  std::vector<std::string> urls;
  for (auto& c : cases) urls.push_back(c.address);
  // All cases are in flight together, so the stalled one does not hold up the test by itself.
  // Results come back in the order of the addresses, which lets the loop pair them by index.
  auto results = fetchAll(urls);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(results[i]->done());
    const HttpResult& r = results[i]->result();
    EXPECT_EQ(r.connectionError, !c.answered);
    if (c.answered) {
      EXPECT_EQ(r.text, c.expected);
    } else {
      EXPECT_EQ(r.text, "") << "a failed request keeps no partial body";
      // The address is matched in the form Value::toString() gives it, not raw, so a change in how
      // the client logs addresses must be made here as well.
      EXPECT_TRUE(loggedTogether(log, "GET " + Value(c.address).toString(), c.expected));
    }
  }
  EXPECT_EQ(server.hits("/loop"), 4u) << "the first request and three redirects, no more";
  EXPECT_EQ(server.hits("/by-ftp"), 0u) << "the ftp address reached nothing";
}

TEST_F(HttpClientThreads, ManyRequestsAtOnceEachGetTheirOwnAnswer) {
  std::vector<std::string> urls;
  for (int i = 0; i < 24; ++i) {
    // The body repeats the number in the path, so an answer handed to the wrong request is
    // noticed.
    server.route("/n" + std::to_string(i), {200, "answer " + std::to_string(i)});
    urls.push_back(server.url("/n" + std::to_string(i)));
  }
  auto results = fetchAll(urls);
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(results[i]->done());
    EXPECT_EQ(results[i]->result().text, "answer " + std::to_string(i));
  }
}

TEST_F(HttpClientThreads, AClientThatGoesAwayCompletesEveryRequestAsFailed) {
  server.route("/stall", {200, "", "", 30});
  server.route("/small", {200, "small"});
  HttpSettings s = settings();
  s.workerThreads = 1;  // the second request waits behind the stalled one
  // Raised so that the low-speed limit does not end the stalled transfer first; the client's
  // departure has to be what ends it.
  s.lowSpeedSeconds = 30;
  auto leaving = std::make_unique<CurlHttpClient>(engine.mainThreadQueue(), s);
  auto stalled = leaving->getText(server.url("/stall"));
  auto waiting = leaving->getText(server.url("/small"));
  // Once the server has seen this request the only worker is busy, so the second one is certain to
  // be still waiting when the client goes.
  ASSERT_TRUE(runUntil(engine, [&] { return server.hits("/stall") == 1; }));
  leaving.reset();  // gives up the stalled transfer instead of waiting out its 30 s
  // The failures are expected through the engine's queue, which outlives the client, so one frame
  // is enough to complete both requests.
  engine.runFrame(1.0 / 60);
  ASSERT_TRUE(stalled->done());
  ASSERT_TRUE(waiting->done());
  EXPECT_TRUE(stalled->result().connectionError);
  EXPECT_TRUE(waiting->result().connectionError);
  EXPECT_EQ(server.hits("/small"), 0u);
}

TEST(HttpOffline, WithoutAClientEveryRequestFailsAtOnce) {
  LogCapture log;
  Http::use(nullptr);
  auto request = Http::get().getText("http://127.0.0.1/status");
  // There is no engine and no frame here, so the request has to be complete when getText returns.
  ASSERT_TRUE(request->done());
  EXPECT_TRUE(request->result().connectionError);
  EXPECT_TRUE(log.contains("no HTTP client", LogLevel::Error));
}

TEST(PictureDecode, RefusesWhatIsNotASmallPicture) {
  // A PNG signature and header claiming 5000 x 5000 pixels: stb would happily allocate for it.
  std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\x13\x88\x08\x06\0\0\0\0\0\0\0",
                   33);
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;  // null: decodes
  };
  // Cut to 60 bytes, the shipped picture is still recognised as one but cannot be decoded, so its
  // reason differs from the one for plain text.
  const std::vector<Case> cases = {
      {"shipped picture", fileText(shippedAssets() / "promo" / "BusRoute.png"), nullptr},
      {"empty body", "", "empty"},
      {"text", "https://example.com/", "not a picture"},
      {"cut short", fileText(shippedAssets() / "promo" / "BusRoute.png").substr(0, 60),
       "does not decode"},
      {"too large", huge, "larger than"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    // The 5000 x 5000 header is over the 4096 passed here. The reason for a refusal comes back
    // through the last argument.
    TextureRef t = decodePicture(c.bytes, 4096, "test", why);
    if (!c.why) {
      ASSERT_TRUE(t);
      // Four bytes per pixel. The cast comes first, so the whole product is worked out in size_t
      // rather than int.
      EXPECT_EQ(t->rgba.size(), static_cast<size_t>(t->width) * t->height * 4);
    } else {
      EXPECT_FALSE(t);
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

}  // namespace
}  // namespace rt::test
