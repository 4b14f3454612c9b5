// What the HTTP and cross-promotion tests share: short limits, bounded frame loops, files.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/http/http.h"

namespace rt::test {

inline std::filesystem::path shippedAssets() {
  return ROADTEST_ASSET_DIR;
}

// Small enough that a slow server gives up within a second or two, and never through a proxy.
inline HttpSettings testSettings() {
  HttpSettings s;
  s.connectTimeoutMs = 5000;
  s.lowSpeedBytesPerSecond = 16;
  s.lowSpeedSeconds = 1;
  s.maxBodyBytes = 4096;
  s.maxRedirects = 3;
  s.environmentProxy = false;
  s.assetDir = shippedAssets();
  s.localFiles = shippedAssets() / "promo";
  return s;
}

// Runs frames until `done` holds; false when it still does not after `limitSeconds` of wall time.
template <class Done>
bool runUntil(Engine& engine, Done done, double limitSeconds = 15) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.runFrame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs frames for about `seconds` of wall time, long enough for a loopback request to arrive.
inline void runAWhile(Engine& engine, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    engine.runFrame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

inline std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// True when one logged line holds both fragments (the address and what went wrong).
inline bool loggedTogether(const LogCapture& log, const std::string& a, const std::string& b) {
  for (auto& line : log.lines())
    if (line.text.find(a) != std::string::npos && line.text.find(b) != std::string::npos)
      return true;
  return false;
}

}  // namespace rt::test
