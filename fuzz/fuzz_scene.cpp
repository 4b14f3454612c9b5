// Scene and template files: parsed, then built the way roadtest-levelcheck builds them (never
// woken), then destroyed.
#include <vector>

#include "fuzz_common.h"
#include "platform/core/engine.h"
#include "platform/core/scene_data.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rt::Engine* engine = new rt::Engine();  // one for the whole run, as the game has
  std::string error;
  auto scene = rt::parseSceneText(rt::fuzz::text(data, size), "fuzz.json", error);
  if (!scene) return 0;
  std::vector<rt::GameObject*> roots;
  rt::BuildOptions opts;
  opts.scene = -2;  // never released: nothing wakes
  if (rt::buildObjects(*engine, *scene, opts, roots, error))
    for (rt::GameObject* r : roots) engine->destroyNow(r);
  return 0;
}
