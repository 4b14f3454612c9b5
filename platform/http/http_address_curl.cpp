// Addresses with a scheme, read by libcurl's own parser (the desktop build).
#include <memory>
#include <string>

#include "platform/http/curl_library.h"
#include "platform/http/http_address.h"

namespace rt {
namespace {

// A part of a parsed URL, or "" when it has none.
std::string part(const curl::Library& lib, CURLU* u, CURLUPart which, unsigned flags = 0) {
  char* s = nullptr;
  if (lib.url_get(u, which, &s, flags) != CURLUE_OK || !s) return {};
  std::string out = s;
  lib.free(s);
  return out;
}

}  // namespace

HttpTarget addressWithScheme(std::string_view address, const HttpSettings& settings) {
  // Addresses are read by libcurl's own parser, so that what is checked is what it will fetch.
  const curl::Library* lib = curl::library();
  if (!lib) return refusedTarget("libcurl is not there");
  std::unique_ptr<CURLU, decltype(lib->url_cleanup)> u(lib->url(), lib->url_cleanup);
  if (!u) return refusedTarget("out of memory");
  std::string text(address);
  CURLUcode rc = lib->url_set(u.get(), CURLUPART_URL, text.c_str(), 0);
  if (rc != CURLUE_OK)
    return refusedTarget(std::string("not a valid address (") + lib->url_strerror(rc) + ")");
  std::string scheme = part(*lib, u.get(), CURLUPART_SCHEME);
  if (scheme == "http" || scheme == "https")
    return {HttpTarget::Kind::Network, part(*lib, u.get(), CURLUPART_URL), {}};
  if (scheme != "file")
    return refusedTarget("only http, https and the game's own files are fetched");
  std::string host = part(*lib, u.get(), CURLUPART_HOST);
  if (!host.empty() && host != "localhost") return refusedTarget("a file on another machine");
  std::string path = part(*lib, u.get(), CURLUPART_PATH, CURLU_URLDECODE);
  if (path.empty() || path.find('\0') != std::string::npos)
    return refusedTarget("not a valid path");
  return localFileTarget(path, settings);
}

}  // namespace rt
