// What the game asks of the desktop: addresses open in the browser without a shell, http(s) only;
// the window's size is remembered.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/sdl/desktop_app.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/window.h"
#include "platform/store/prefs.h"

#include <stb_image.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace rt::desktop {
namespace {

TEST(DesktopApp, OnlyWebAddressesReachTheBrowserEachAsOneArgument) {
  DesktopApp app;
  std::vector<std::vector<std::string>> started;
  app.spawn = [&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return pid_t{-1} + 100000;  // a process id nobody has; reaping forgets it
  };
  const std::string tricky = "https://example.com/a b;$(reboot)&x='1'";
  EXPECT_TRUE(app.openUrl("https://play.example.com/store?id=roadtest"));
  EXPECT_TRUE(app.openUrl(tricky));
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], (std::vector<std::string>{"xdg-open", tricky}));

  LogCapture log;
  for (const char* refused : {"", "file:///etc/passwd", "javascript:alert(1)", "-http://x.org",
                              "--help", "http://x.org/\nrm", "mailto:a@b.c", "http://"})
    EXPECT_FALSE(app.openUrl(refused)) << refused;
  EXPECT_EQ(started.size(), 2u);
  EXPECT_EQ(log.count("refused to open", LogLevel::Error), 8u);
  app.reapChildren();
}

TEST(DesktopApp, StartsProgramsWithoutAShellAndCollectsThem) {
  // A shell would make this an assignment and a command; without one it is a plain argument.
  pid_t pid = DesktopApp::spawnWithoutShell({"true", "x=1;", "exit", "3"});
  ASSERT_GT(pid, 0);
  LogCapture log;
  EXPECT_EQ(DesktopApp::spawnWithoutShell({"roadtest-no-such-program"}), -1);
  EXPECT_TRUE(log.contains("cannot start roadtest-no-such-program", LogLevel::Error));
}

// The checked address is trimmed; a browser handed the untrimmed one would open something else
// than what was checked. A stand-in xdg-open on the PATH writes down what it was given.
TEST(DesktopApp, TheBrowserGetsExactlyTheAddressThatWasChecked) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("roadtest-opener-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path record = dir / "argv.txt";
  {
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << (dir / "argv.tmp").string()
           << "'\nmv '" << (dir / "argv.tmp").string() << "' '" << record.string() << "'\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  const std::string asked = " \thttps://example.com/promo?id=1 \n";
  DesktopApp app;
  EXPECT_TRUE(app.openUrl(asked));
  HeadlessApp headless;
  EXPECT_TRUE(headless.openUrl(asked));
  setenv("PATH", oldPath.c_str(), 1);

  // The stand-in writes its record in one rename, so the file appears whole.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(record) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(record);
  std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(seen, "1|https://example.com/promo?id=1|");
  ASSERT_EQ(headless.openedUrls.size(), 1u);
  EXPECT_EQ(headless.openedUrls[0], "https://example.com/promo?id=1");
  EXPECT_EQ(headless.requestedUrls[0], asked);
  app.reapChildren();
  fs::remove_all(dir);
}

TEST(StoredWindowSize, IsKeptInThePreferenceStoreAndCheckedOnTheWayBack) {
  auto store = makeMemoryStore();
  Prefs::use(store.get());
  EXPECT_EQ(storedWindowSize().width, 1280);  // nothing stored yet
  storeWindowSize({1600, 900});
  EXPECT_EQ(Prefs::getInt(kWidthKey), 1600);
  EXPECT_EQ(storedWindowSize().height, 900);

  LogCapture log;
  for (auto [w, h] : {std::pair{100, 900}, {1600, 50}, {1600, 99999}}) {
    Prefs::setInt(kWidthKey, w);
    Prefs::setInt(kHeightKey, h);
    WindowSize s = storedWindowSize();
    EXPECT_EQ(s.width, 1280) << w << "x" << h;
    EXPECT_EQ(s.height, 720);
  }
  EXPECT_EQ(log.count("stored window size", LogLevel::Error), 3u);
  Prefs::use(nullptr);
}

TEST(Screenshot, WritesThePixelsAsTheyWere) {
  std::vector<uint8_t> rgba = {255, 0,  0,  255, 0, 255, 0, 255, 0, 0, 255, 255,
                               10,  20, 30, 255, 1, 2,   3, 255, 4, 5, 6,   255};
  auto file = std::filesystem::temp_directory_path() / "roadtest-shot-test.png";
  std::string error;
  ASSERT_TRUE(writePng(file, 3, 2, rgba, error)) << error;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(px);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), px));
  stbi_image_free(px);
  std::filesystem::remove(file);
  EXPECT_FALSE(writePng(file, 4, 2, rgba, error));  // too few pixels for the size
  EXPECT_FALSE(writePng("/no/such/folder/shot.png", 3, 2, rgba, error));
  EXPECT_NE(error.find("cannot be written"), std::string::npos);
}

}  // namespace
}  // namespace rt::desktop
