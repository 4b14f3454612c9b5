// Every request has a total deadline: a server that drips its answer just above the low-speed
// floor is given up at the deadline, and the worker it held serves the next request.
#include <gtest/gtest.h>

#include "platform/http/curl_http_client.h"
#include "platform/http/http_test_support.h"
#include "platform/http/local_http_server.h"

namespace rt::test {
namespace {

// 32 B/s is twice the floor of testSettings(), so only the deadline can end it; the whole body
// would take over two minutes.
constexpr double kDrip = 32;
const std::string kLongBody(4000, 'd');

TEST(HttpDeadline, ADrippingAnswerFailsAtItsDeadlineAndFreesItsWorker) {
  Engine engine;
  LocalHttpServer server;
  server.route("/drip.txt", {.status = 200, .body = kLongBody, .dripBytesPerSecond = kDrip});
  server.route("/drip.png", {.status = 200, .body = kLongBody, .dripBytesPerSecond = kDrip});
  server.route("/quick.txt", {200, "quick"});
  HttpSettings s = testSettings();
  s.workerThreads = 2;  // both held by the drips until the text's deadline
  s.textDeadlineMs = 1500;
  s.pictureDeadlineMs = 60'000;  // longer than the test waits for the text
  LogCapture log;
  CurlHttpClient client(engine.mainThreadQueue(), s);

  auto slowPicture = client.getPicture(server.url("/drip.png"));
  auto slowText = client.getText(server.url("/drip.txt"));
  auto quick = client.getText(server.url("/quick.txt"));
  ASSERT_TRUE(runUntil(
      engine, [&] { return slowText->done(); }, 60))
      << "the text request outlived its deadline";
  EXPECT_TRUE(slowText->result().connectionError);
  EXPECT_TRUE(loggedTogether(log, server.url("/drip.txt"), "within its deadline of 1500 ms"));
  // Each deadline is its own: the picture, with a longer one, is still coming in.
  EXPECT_FALSE(slowPicture->done());

  // The worker the text held is free again: the request queued behind it gets its answer.
  ASSERT_TRUE(runUntil(
      engine, [&] { return quick->done(); }, 60));
  EXPECT_FALSE(quick->result().connectionError);
  EXPECT_EQ(quick->result().text, "quick");
  EXPECT_FALSE(slowPicture->done());
  EXPECT_EQ(server.hits("/quick.txt"), 1u);
}

}  // namespace
}  // namespace rt::test
