// The browser build's own reading of addresses (readSchemeAddress) next to libcurl's: what one
// fetches, refuses or serves as a local file, the other must too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/http/http_address.h"
#include "platform/http/http_test_support.h"

namespace {

// Feeds one table of addresses to two readers, readSchemeAddress and addressWithScheme, under the
// same settings. The first must return the kind the table states, and the second must agree with
// it unless the row opts out. Where both accept a local file, they must also name the same one.
// The file rows depend on what is on disk, so a small folder tree is built first and removed at
// the end.
TEST(HttpAddress, TheGamesReadingAgreesWithLibcurls) {
  namespace fs = std::filesystem;
  using Kind = rt::HttpTarget::Kind;
  struct Case {
    std::string address;
    Kind kind;
    std::string url;  // Network: what is fetched (empty: not compared with libcurl's spelling)
    bool asLibcurl = true;  // false: the game's reading is the stricter one on purpose
  };
  const fs::path root = fs::temp_directory_path() / "roadtest_address_test";
  // Clears what an interrupted run may have left, since the folder name is fixed.
  fs::remove_all(root);
  fs::create_directories(root / "promo" / "sub dir");
  fs::create_directories(root / "outside");
  std::ofstream(root / "promo" / "a.txt") << "a";
  std::ofstream(root / "promo" / "sub dir" / "b.txt") << "b";
  // This file exists and lies under assetDir but outside localFiles, so the rows that climb to it
  // are refused for where it is, not for being missing.
  std::ofstream(root / "outside" / "c.txt") << "c";
  rt::HttpSettings s = rt::test::testSettings();
  s.assetDir = root;
  s.localFiles = root / "promo";
  const std::string promo = (root / "promo").string();

  const Case cases[] = {
      {"http://example.com/x.png", Kind::Network, "http://example.com/x.png"},
      {"https://example.com:8443/a?b=c#d", Kind::Network, ""},
      {"HTTPS://example.com/", Kind::Network, ""},
      {"http://user:pw@example.com/", Kind::Network, ""},
      {"http://[::1]:8080/x", Kind::Network, ""},
      {"http:///nohost", Kind::Refused, "", false},  // libcurl takes "nohost" for the host
      {"http://exa mple.com/", Kind::Refused, ""},
      {"ftp://example.com/x", Kind::Refused, ""},
      {"gopher://example.com/", Kind::Refused, ""},
      {"javascript:alert(1)", Kind::Refused, ""},
      {"file://" + promo + "/a.txt", Kind::LocalFile, ""},
      {"file://localhost" + promo + "/a.txt", Kind::LocalFile, ""},
      {"FILE://" + promo + "/a.txt", Kind::LocalFile, ""},
      {"file://" + promo + "/sub%20dir/b.txt", Kind::LocalFile, ""},
      {"file://" + promo + "/a.txt?x=1#y", Kind::LocalFile, ""},
      {"file://" + promo + "/../outside/c.txt", Kind::Refused, ""},
      {"file://" + promo + "/%2e%2e/outside/c.txt", Kind::Refused, ""},
      {"file://" + promo + "/a.txt%00.png", Kind::Refused, ""},
      {"file://" + promo + "/missing.txt", Kind::Refused, ""},
      {"file://" + promo, Kind::Refused, ""},
      {"file://elsewhere" + promo + "/a.txt", Kind::Refused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const rt::HttpTarget ours = rt::readSchemeAddress(c.address, s);
    EXPECT_EQ(ours.kind, c.kind) << ours.reason;
    // An empty url means the row checks only the kind, not the spelling of the address.
    if (!c.url.empty()) {
      EXPECT_EQ(ours.url, c.url);
    }
    if (!c.asLibcurl) continue;
    const rt::HttpTarget curls = rt::addressWithScheme(c.address, s);
    EXPECT_EQ(curls.kind, ours.kind) << curls.reason;
    // Compared only for local files, so a difference in how the two readers resolve %20 or a query
    // shows up here.
    if (ours.kind == Kind::LocalFile) {
      EXPECT_EQ(ours.file, curls.file);
    }
  }
  fs::remove_all(root);
}

}  // namespace
