/*
 * Picks the data folder from the first source that is set, creates it and returns its path. An
 * environment variable set to an empty string counts as unset, since env() returns the same empty
 * string for both. A failure to create the folder is logged, not returned, so callers get a path
 * either way.
 */
#include "platform/store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/core/log.h"

namespace rt {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

#ifndef __EMSCRIPTEN__
std::filesystem::path homeDir() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  // An entry without a home directory, or with an empty one, falls through to the system's
  // temporary folder.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  std::error_code ec;
  return std::filesystem::temp_directory_path(ec);
}
#endif

}  // namespace

std::filesystem::path dataDir(const std::string& optionValue) {
  std::filesystem::path dir;
  if (!optionValue.empty()) {
    dir = optionValue;
  } else if (std::string v = env("ROADTEST_DATA_DIR"); !v.empty()) {
    dir = v;
#ifdef __EMSCRIPTEN__
  } else {
    // The page mounts the browser's storage here before the game starts.
    dir = "/data";
#else
  } else if (std::filesystem::path xdg = env("XDG_DATA_HOME"); xdg.is_absolute()) {
    dir = xdg / "roadtest";
  } else {
    dir = homeDir() / ".local" / "share" / "roadtest";
#endif
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    Log::error("data dir: cannot create '" + dir.string() + "'" +
               (ec ? ": " + ec.message() : std::string(": not a folder")));
  }
  return dir;
}

}  // namespace rt
