// The scenario language, through the runner itself. Commands that run frames for as long as the
// text asks (or load whole levels) are left out, so that every input ends quickly; everything
// else, values and expectations included, is played against an engine with no scene.
#include <algorithm>
#include <sstream>

#include "fuzz_common.h"
#include "platform/automation/scenario.h"
#include "platform/core/engine.h"
#include "platform/store/prefs.h"

namespace {

bool slow(std::string_view line) {
  static const char* kSlow[] = {"frames",  "wait",       "wait-game", "until",
                                "examine", "scene",      "load",      "scene-file",
                                "step",    "screenshot", "app-pause"};
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  const std::string_view word = line.substr(0, line.find_first_of(" \t"));
  return std::any_of(std::begin(kSlow), std::end(kSlow), [&](const char* s) { return word == s; });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rt::Engine* engine = new rt::Engine();
  static auto store = rt::makeMemoryStore();
  rt::Prefs::use(store.get());
  std::string kept;
  std::istringstream in(rt::fuzz::text(data, size));
  for (std::string line; std::getline(in, line);)
    if (!slow(line)) kept += line + "\n";
  std::ostringstream transcript;
  rt::ScenarioRunner runner(*engine, transcript);
  runner.runText(kept, "fuzz.scn");
  return 0;
}
