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

}  // namespace rt
