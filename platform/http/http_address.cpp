#include "platform/http/http_address.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "platform/http/curl_library.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

HttpTarget refused(std::string reason) {
  return {HttpTarget::Kind::Refused, {}, std::move(reason)};
}

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
bool hasScheme(std::string_view a) {
  if (a.empty() || !std::isalpha(static_cast<unsigned char>(a[0]))) return false;
  for (char c : a.substr(1)) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return false;
}

bool inside(const fs::path& root, const fs::path& file) {
  auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return r == root.end() && f != file.end();
}

HttpTarget localFile(const fs::path& path, const HttpSettings& settings) {
  if (settings.localFiles.empty()) return refused("local files are not served");
  std::error_code ec;
  fs::path root = fs::canonical(settings.localFiles, ec);
  if (ec) return refused("the local files folder " + settings.localFiles.string() + " is missing");
  fs::path file = fs::canonical(path, ec);
  if (ec) return refused("no such file");
  if (!inside(root, file)) return refused("outside " + root.string());
  if (!fs::is_regular_file(file, ec)) return refused("not a file");
  return {HttpTarget::Kind::LocalFile, {}, {}, file};
}

// A part of a parsed URL, or "" when it has none.
std::string part(const curl::Library& lib, CURLU* u, CURLUPart which, unsigned flags = 0) {
  char* s = nullptr;
  if (lib.url_get(u, which, &s, flags) != CURLUE_OK || !s) return {};
  std::string out = s;
  lib.free(s);
  return out;
}

HttpTarget withScheme(std::string_view address, const HttpSettings& settings) {
  // Addresses are read by libcurl's own parser, so that what is checked is what it will fetch.
  const curl::Library* lib = curl::library();
  if (!lib) return refused("libcurl is not there");
  std::unique_ptr<CURLU, decltype(lib->url_cleanup)> u(lib->url(), lib->url_cleanup);
  if (!u) return refused("out of memory");
  std::string text(address);
  CURLUcode rc = lib->url_set(u.get(), CURLUPART_URL, text.c_str(), 0);
  if (rc != CURLUE_OK)
    return refused(std::string("not a valid address (") + lib->url_strerror(rc) + ")");
  std::string scheme = part(*lib, u.get(), CURLUPART_SCHEME);
  if (scheme == "http" || scheme == "https")
    return {HttpTarget::Kind::Network, part(*lib, u.get(), CURLUPART_URL), {}};
  if (scheme != "file") return refused("only http, https and the game's own files are fetched");
  std::string host = part(*lib, u.get(), CURLUPART_HOST);
  if (!host.empty() && host != "localhost") return refused("a file on another machine");
  std::string path = part(*lib, u.get(), CURLUPART_PATH, CURLU_URLDECODE);
  if (path.empty() || path.find('\0') != std::string::npos) return refused("not a valid path");
  return localFile(path, settings);
}

}  // namespace

HttpTarget resolveHttpTarget(std::string_view address, const HttpSettings& settings) {
  if (address.empty()) return refused("no address");
  // c_str() would cut the address short at a NUL, fetching something other than what was asked.
  if (address.find('\0') != std::string_view::npos) return refused("a NUL inside the address");
  if (hasScheme(address)) return withScheme(address, settings);
  return localFile(settings.assetDir / fs::path(address), settings);
}

}  // namespace rt
