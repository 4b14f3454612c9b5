#include "front_end.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/sdl/frontend.h"

namespace roadtest {

namespace {

// Beside the executable, whatever the working directory: never a path from outside.
std::filesystem::path modulePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path() / ROADTEST_FRONT_END_MODULE;
}

const rt::FrontEndModule* open() {
  const std::filesystem::path path = modulePath();
  if (path.empty()) {
    rt::Log::debug("front end: cannot tell where the executable lives");
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    rt::Log::debug("front end: cannot open " + path.string() + ": " + (why ? why : "?"));
    return nullptr;
  }
  // Kept open for the rest of the run: the window's code may be on the stack until exit.
  using Entry = const rt::FrontEndModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, rt::kFrontEndEntry));
  const rt::FrontEndModule* table = entry ? entry() : nullptr;
  if (!table || table->version != rt::FrontEndModule::kVersion || !table->runWindow) {
    rt::Log::error("front end: " + path.string() + " is not this game's front end");
    return nullptr;
  }
  return table;
}

}  // namespace

const rt::FrontEndModule* frontEnd() {
  static const rt::FrontEndModule* table = open();
  return table;
}

}  // namespace roadtest
