// What every fuzz target shares: a quiet log (the targets log an error for nearly every input),
// and a way to fail loudly when a property, not only memory, is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"

namespace rt::fuzz {

inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

inline void quiet() {
  Log::setStderr(false);
}

// libFuzzer keeps the input that got here as a crash.
[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

}  // namespace rt::fuzz
