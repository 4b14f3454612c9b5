#include "platform/http/http_address.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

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

std::string fileUrl(const fs::path& file) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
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
  return {HttpTarget::Kind::LocalFile, fileUrl(file), {}};
}

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// A part of a parsed URL, or "" when it has none.
std::string part(CURLU* u, CURLUPart which, unsigned flags = 0) {
  char* s = nullptr;
  if (curl_url_get(u, which, &s, flags) != CURLUE_OK || !s) return {};
  std::string out = s;
  curl_free(s);
  return out;
}

HttpTarget withScheme(std::string_view address, const HttpSettings& settings) {
  std::unique_ptr<CURLU, UrlFree> u(curl_url());
  if (!u) return refused("out of memory");
  std::string text(address);
  CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0);
  if (rc != CURLUE_OK)
    return refused(std::string("not a valid address (") + curl_url_strerror(rc) + ")");
  std::string scheme = part(u.get(), CURLUPART_SCHEME);
  if (scheme == "http" || scheme == "https")
    return {HttpTarget::Kind::Network, part(u.get(), CURLUPART_URL), {}};
  if (scheme != "file") return refused("only http, https and the game's own files are fetched");
  std::string host = part(u.get(), CURLUPART_HOST);
  if (!host.empty() && host != "localhost") return refused("a file on another machine");
  std::string path = part(u.get(), CURLUPART_PATH, CURLU_URLDECODE);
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
