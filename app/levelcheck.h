// The level check: loads scenes the way the game does and reports what each needs and what it
// lacks (references its scripts need left empty, arrays shorter than the numbers that index them,
// missing tags, more than one level root, a route chain that cannot be driven, error lines while
// it starts). The `roadtest-levelcheck` command runs it over the build list.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace rt {
class Engine;
}

namespace levelcheck {

enum class Kind {
  Load,       // the scene did not load
  Reference,  // a reference a script needs is empty
  Length,     // an array is shorter than the numbers that index it
  Tag,        // an object lacks the tag a script looks for
  LevelRoot,  // no level root, or more than one
  Chain,      // the route chain has no start, or a volume nothing reaches
  Volume,     // a rule volume without a trigger that cars reach
  Log,        // an error line while the scene loaded and started
};
const char* kindName(Kind k);

struct Finding {
  Kind kind;
  std::string object;   // object path, or "" for the scene as a whole
  std::string message;  // what is lacking, in the designer's words
};

struct SceneReport {
  std::string scene;  // name in the build list, or the file's stem
  std::filesystem::path file;
  std::vector<std::string> needs;  // what the scene relies on, for the reader
  std::vector<Finding> lacks;
  int cars = -1;  // entries of the level controller's car catalogue, -1 without one
};

// Loads the scene `name` of the build list (or the scene file `file`) into `engine` and
// checks it. `engine` must be fresh or between scenes; the scene stays loaded.
SceneReport checkScene(rt::Engine& engine, const std::string& name);
SceneReport checkSceneFile(rt::Engine& engine, const std::filesystem::path& file);

// Scenes by their build-list name, or as files (a name ending in ".json"), one after the other;
// then what they need of each other: every level's car catalogue covers the showroom's.
std::vector<SceneReport> checkScenes(rt::Engine& engine, const std::vector<std::string>& scenes);

// Every scene of the engine's build list, as checkScenes does.
std::vector<SceneReport> checkBuildList(rt::Engine& engine);

// One block per scene: the headline, what it needs, then one line per finding.
void print(std::ostream& out, const SceneReport& report);

}  // namespace levelcheck
