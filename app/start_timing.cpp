/*
 * Registers itself with the engine as a system and, at its first draw, prints the time since the
 * given start point and the library count.
 */
#include "start_timing.h"

#include <link.h>

#include <cstdio>

namespace roadtest {

StartTiming::StartTiming(rt::Engine& engine, std::chrono::steady_clock::time_point started)
    : engine_(engine), started_(started) {
  engine_.addSystem(this);
}

StartTiming::~StartTiming() {
  // The engine was handed a bare pointer to this object, so it must still be alive here to give it
  // up.
  engine_.removeSystem(this);
}

void StartTiming::draw() {
  if (told_) return;
  told_ = true;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
          .count();
  std::fprintf(stderr, "roadtest: start-up %.1f ms to the first frame of %s; %d shared libraries\n",
               ms, engine_.activeScene().c_str(), sharedLibrariesLoaded());
  std::fflush(stderr);
}

int sharedLibrariesLoaded() {
  int count = 0;
#ifdef __EMSCRIPTEN__
  // One module, linked whole: the browser build loads no shared library.
  return count;
#endif
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        // The executable is listed with an empty name and skipped; returning 0 keeps the iteration
        // going.
        if (info->dlpi_name && info->dlpi_name[0]) ++*static_cast<int*>(data);
        return 0;
      },
      &count);
  return count;
}

}  // namespace roadtest
