// Reading JSON that comes from outside the program (scene files, templates, settings, promotion
// files, scenario values) without ever aborting: a file too large is refused before it is read,
// nesting deeper than kMaxJsonDepth is refused before anything recurses over it, and every
// exception of the JSON library becomes an error text. Callers put the file and object path in
// front of that text, as they do for their other errors.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace rt {

// Deep enough for any file we write by hand or generate (a scene nests a few levels per object),
// shallow enough that walking it recursively is safe on any thread's stack.
constexpr int kMaxJsonDepth = 256;
// The largest shipped scene is well under 1 MiB.
constexpr size_t kMaxJsonFileBytes = 16u * 1024 * 1024;

struct JsonReadOptions {
  bool ignoreComments = false;  // settings files allow // and /* */ comments
  int maxDepth = kMaxJsonDepth;
};

// The whole file as text. Fails (with "<file>: ...") when it cannot be read, is not a regular
// file, or is larger than `maxBytes`; a huge file is refused by its size, without reading it.
bool readJsonFile(const std::filesystem::path& file, std::string& text, std::string& error,
                  size_t maxBytes = kMaxJsonFileBytes);

// False, with `error` saying where, when arrays and objects nest deeper than `maxDepth`. Does not
// recurse, and skips brackets inside strings (and inside comments when they are allowed).
bool checkJsonDepth(std::string_view text, std::string& error, const JsonReadOptions& opts = {});

// Parses `text`; never throws. `error` is a short text without a file name ("nesting deeper
// than 256 levels at byte 300", "number overflow parsing '1e999'", ...).
bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error,
                   const JsonReadOptions& opts = {});

// readJsonFile, then parseJsonText; `error` starts with the file name.
bool parseJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error,
                   const JsonReadOptions& opts = {});

}  // namespace rt
