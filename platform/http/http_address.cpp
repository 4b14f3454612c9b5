/*
 * Decides whether an address may be fetched and turns it into a target: refused, network or local
 * file. Addresses with a scheme go to the platform's parser, the others are joined to the asset
 * folder, and both routes to a file end in localFileTarget, which alone grants local access.
 */
#include "platform/http/http_address.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

namespace rt {
namespace {

namespace fs = std::filesystem;

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
bool hasScheme(std::string_view a) {
  if (a.empty() || !std::isalpha(static_cast<unsigned char>(a[0]))) return false;
  // "promo/a.png" stops at the slash and has no scheme; "file:x" reaches the colon and has one.
  for (char c : a.substr(1)) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return false;
}

// Compares whole path components, so /a/promo2/x is not inside /a/promo although the text begins
// alike. The root itself does not count as inside.
bool inside(const fs::path& root, const fs::path& file) {
  auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return r == root.end() && f != file.end();
}

}  // namespace

HttpTarget refusedTarget(std::string reason) {
  return {HttpTarget::Kind::Refused, {}, std::move(reason)};
}

HttpTarget localFileTarget(const fs::path& path, const HttpSettings& settings) {
  if (settings.localFiles.empty()) return refusedTarget("local files are not served");
  std::error_code ec;
  fs::path root = fs::canonical(settings.localFiles, ec);
  if (ec)
    return refusedTarget("the local files folder " + settings.localFiles.string() + " is missing");
  // canonical needs an existing path, so a missing file is refused before the folder check.
  fs::path file = fs::canonical(path, ec);
  if (ec) return refusedTarget("no such file");
  if (!inside(root, file)) return refusedTarget("outside " + root.string());
  if (!fs::is_regular_file(file, ec)) return refusedTarget("not a file");
  return {HttpTarget::Kind::LocalFile, {}, {}, file};
}

HttpTarget resolveHttpTarget(std::string_view address, const HttpSettings& settings) {
  if (address.empty()) return refusedTarget("no address");
  // c_str() would cut the address short at a NUL, fetching something other than what was asked.
  if (address.find('\0') != std::string_view::npos)
    return refusedTarget("a NUL inside the address");
  if (hasScheme(address)) return addressWithScheme(address, settings);
  // An absolute address replaces assetDir in this join; the folder check in localFileTarget still
  // applies to it.
  return localFileTarget(settings.assetDir / fs::path(address), settings);
}

}  // namespace rt
