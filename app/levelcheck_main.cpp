// roadtest-levelcheck: loads every scene of the build list (or the scenes and scene files named
// on the command line) and reports, scene by scene, what it needs and what it lacks. Exit status
// 1 when anything is lacking, 2 on a usage error.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "levelcheck.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"

namespace {

const char* kUsage =
    "usage: roadtest-levelcheck [--assets DIR] [--verbose] [SCENE | FILE.json]...\n"
    "  Without scenes, checks every scene of the build list (assets/scenes/build.json).\n"
    "  SCENE is a name from assets/scenes/; FILE.json is any scene file.\n"
    "  --assets DIR   the asset folder (default: the build tree's assets/)\n"
    "  --verbose      also print the log while the scenes load and start (on stderr)\n";

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assets;
  bool verbose = false;
  std::vector<std::string> scenes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--verbose") {
      verbose = true;
    } else if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "roadtest-levelcheck: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      scenes.push_back(a);
    }
  }
  // The check reports error lines itself, with their scene; stderr would only repeat them.
  rt::Log::setStderr(verbose);

  rt::EngineOptions options;
  options.assetDir = assets;
  rt::Engine engine(options);
  rt::EngineSystems systems(engine);

  std::vector<levelcheck::SceneReport> reports =
      scenes.empty() ? levelcheck::checkBuildList(engine) : levelcheck::checkScenes(engine, scenes);
  size_t lacking = 0, findings = 0;
  for (const auto& r : reports) {
    levelcheck::print(std::cout, r);
    lacking += !r.lacks.empty();
    findings += r.lacks.size();
  }
  std::cout << reports.size() << " scenes checked, " << lacking << " lacking (" << findings
            << (findings == 1 ? " finding" : " findings") << ")\n";
  return lacking ? 1 : 0;
}
