// Pictures of the window as PNG files, for players and for tests that look at what a player sees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rt::desktop {

// `rgba` holds width * height pixels, top row first. False, with `error`, when the file cannot be
// written.
bool writePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace rt::desktop
