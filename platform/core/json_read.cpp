/*
 * Loads JSON in stages, each of which bounds the work of the next: file type, size, a capped read,
 * a flat nesting scan, then the library's parser. A stage that refuses its input returns false
 * with a message, and parseJsonFile puts the file name before messages from the parsing half,
 * since those from readJsonFile already carry it. The scan and the parser share one ignoreComments
 * setting, so they agree on which brackets count.
 */
#include "platform/core/json_read.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace rt {

bool readJsonFile(const std::filesystem::path& file, std::string& text, std::string& error,
                  size_t maxBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (ec || !fs::exists(st)) {
    error = file.string() + ": cannot be read";
    return false;
  }
  // Refused before opening, because opening a pipe can block and a directory has no text to read.
  if (!fs::is_regular_file(st)) {
    error = file.string() + ": cannot be read: not a regular file";
    return false;
  }
  const uintmax_t size = fs::file_size(file, ec);
  // A failed size query is not an error here; the capped read below still enforces the limit.
  if (!ec && size > maxBytes) {
    error = file.string() + ": too large (" + std::to_string(size) + " bytes; at most " +
            std::to_string(maxBytes) + ")";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  // Read no more than the limit even if the file grew after its size was taken.
  text.clear();
  // The one extra byte tells a full file from an oversized one: with maxBytes 10, reading 10 bytes
  // passes and reading 11 is refused.
  text.resize(maxBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto got = static_cast<size_t>(in.gcount());
  // Reaching the end of the file sets the eof and fail bits but not bad, so a short read is the
  // normal case.
  if (in.bad()) {
    error = file.string() + ": cannot be read";
    return false;
  }
  if (got > maxBytes) {
    error = file.string() + ": too large (over " + std::to_string(maxBytes) + " bytes)";
    return false;
  }
  text.resize(got);
  return true;
}

bool checkJsonDepth(std::string_view text, std::string& error, const JsonReadOptions& opts) {
  int depth = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '"') {
      // A backslash skips the character after it, so an escaped quote does not end the string. An
      // unterminated string runs to the end of the text and stops the scan.
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, "[[[" is refused at its third bracket, reported as byte 2.
      if (++depth > opts.maxDepth) {
        error = "nesting deeper than " + std::to_string(opts.maxDepth) + " levels at byte " +
                std::to_string(i);
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;  // unbalanced text is the parser's to report
    } else if (opts.ignoreComments && c == '/' && i + 1 < n) {
      if (text[i + 1] == '/') {
        while (i < n && text[i] != '\n') ++i;
      } else if (text[i + 1] == '*') {
        const size_t end = text.find("*/", i + 2);
        // Lands on the closing slash, which the loop's own increment then passes; an unclosed
        // comment ends the scan.
        i = end == std::string_view::npos ? n : end + 1;
      }
    }
  }
  return true;
}

bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error,
                   const JsonReadOptions& opts) {
  if (!checkJsonDepth(text, error, opts)) return false;
  try {
    out = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                                opts.ignoreComments);
    return true;
  } catch (const nlohmann::json::exception& e) {
    // "[json.exception.parse_error.101] parse error at ...": the bracketed id tells a player
    // nothing.
    std::string what = e.what();
    if (what.rfind("[json.exception.", 0) == 0) {
      const size_t close = what.find("] ");
      if (close != std::string::npos) what.erase(0, close + 2);
    }
    error = what;
  } catch (const std::exception& e) {  // allocation failure and the like
    error = e.what();
  }
  // Once the parser has failed, the caller gets null rather than a value left from before the
  // call.
  out = nlohmann::json();
  return false;
}

bool parseJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error,
                   const JsonReadOptions& opts) {
  std::string text;
  if (!readJsonFile(file, text, error)) return false;
  if (!parseJsonText(text, out, error, opts)) {
    error = file.string() + ": not valid JSON: " + error;
    return false;
  }
  return true;
}

}  // namespace rt
