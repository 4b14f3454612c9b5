/*
 * Reads an address with a scheme by cutting it up as text. Control characters and unknown schemes
 * are refused first, then the authority is split from the rest; http and https need a host and go
 * out as network targets, while a file address is decoded to a path and passed to localFileTarget.
 */
#include <cctype>
#include <string>

#include "platform/http/http_address.h"

namespace rt {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX decoded; a '%' not followed by two hex digits is an error.
bool percentDecode(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Both digits must lie within the input: "%4" fails here, while "%41" gives 4 * 16 + 1 = 65,
    // the letter A.
    if (i + 2 >= in.size()) return false;
    const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

}  // namespace

HttpTarget readSchemeAddress(std::string_view address, const HttpSettings& settings) {
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
      return refusedTarget("not a valid address (a space or control character in it)");
  // Without a colon, colon + 1 wraps to 0 and rest is the whole address, so even a bare "http" is
  // refused by the checks below.
  const size_t colon = address.find(':');
  std::string scheme(address.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = address.substr(colon + 1);
  if (scheme != "http" && scheme != "https" && scheme != "file")
    return refusedTarget("only http, https and the game's own files are fetched");
  if (rest.substr(0, 2) != "//") return refusedTarget("not a valid address (no //)");
  rest.remove_prefix(2);
  const size_t authorityEnd = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, authorityEnd);
  // substr throws when it starts at npos, so an address that ends with its authority gets an empty
  // tail here.
  const std::string_view tail =
      authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  if (scheme != "file") {
    // user:password@host:port - a host is needed; the browser reads the rest.
    std::string_view host = authority.substr(authority.rfind('@') + 1);
    // A bracketed IPv6 host contains colons itself: "[::1]:8080" must be cut after the bracket,
    // not at the first colon.
    if (!host.empty() && host.front() == '[') {
      if (host.find(']') == std::string_view::npos) return refusedTarget("not a valid address");
      host = host.substr(0, host.find(']') + 1);
    } else {
      host = host.substr(0, host.find(':'));
    }
    if (host.empty()) return refusedTarget("not a valid address (no host)");
    return {HttpTarget::Kind::Network, scheme + ":" + std::string(address.substr(colon + 1)), {}};
  }
  std::string host(authority);
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!host.empty() && host != "localhost") return refusedTarget("a file on another machine");
  std::string path;
  // The query and fragment are cut before decoding, so an encoded "%3F" stays in the path as a
  // question mark: "/a%3Fb?x" becomes "/a?b".
  if (!percentDecode(tail.substr(0, tail.find_first_of("?#")), path))
    return refusedTarget("not a valid path");
  if (path.empty() || path.find('\0') != std::string::npos)
    return refusedTarget("not a valid path");
  return localFileTarget(path, settings);
}

}  // namespace rt
