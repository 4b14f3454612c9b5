// Where the user's data (preference store, logs) lives.
#pragma once

#include <filesystem>
#include <string>

namespace rt {

// The user's data folder: optionValue if non-empty, else $ROADTEST_DATA_DIR, else
// $XDG_DATA_HOME/roadtest (only if absolute, as the XDG base-directory rules ask), else
// $HOME/.local/share/roadtest (the passwd entry's home if $HOME is unset); in the browser build,
// /data, where the page keeps the browser's storage. Created if missing;
// a folder that cannot be created is reported as an error line and still returned (the store
// then runs in memory).
std::filesystem::path dataDir(const std::string& optionValue = {});

}  // namespace rt
