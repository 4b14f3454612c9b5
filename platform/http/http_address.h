// Which addresses the client fetches, and how. Only http, https and the files the game ships are
// fetched: a promotion address comes from a scene or from a server, and must not be able to read
// the player's files or reach other protocols.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/http/http.h"

namespace rt {

struct HttpTarget {
  enum class Kind { Refused, Network, LocalFile };
  Kind kind = Kind::Refused;
  std::string url;             // Network: what libcurl is given
  std::string reason;          // Refused: why
  std::filesystem::path file;  // LocalFile: the file, resolved
};

// Local files are resolved (symbolic links and "..", percent-encoded or not, included) before
// they are checked against settings.localFiles, so no spelling of a path can leave that folder.
HttpTarget resolveHttpTarget(std::string_view address, const HttpSettings& settings);

// The parts of the check, for its two backends: an address with a scheme is read by libcurl's
// parser on the desktop (http_address_curl.cpp) and by the game's own, readSchemeAddress, in the
// browser; both hand file addresses to localFileTarget.
HttpTarget addressWithScheme(std::string_view address, const HttpSettings& settings);
// The game's own reading of an address with a scheme, without libcurl: http and https addresses
// with a host are fetched as written (the scheme in lower case), file addresses on no host or
// "localhost" are local files (their path percent-decoded, query and fragment dropped); spaces
// and control characters, anywhere, make an address invalid.
HttpTarget readSchemeAddress(std::string_view address, const HttpSettings& settings);
HttpTarget localFileTarget(const std::filesystem::path& path, const HttpSettings& settings);
HttpTarget refusedTarget(std::string reason);

}  // namespace rt
