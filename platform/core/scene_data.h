// Scene and template files, parsed but not yet built into objects.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/value.h"

namespace rt {

class Engine;
class GameObject;

struct SceneData {
  std::string label;  // the file, for messages
  Value objects;      // list of object descriptions
};

// JSON text to a Value (numbers keep whether they were integers). False with `error` on bad JSON.
bool parseJsonValue(std::string_view text, Value& out, std::string& error);

// Parses a scene or template file. On failure returns null and sets `error` ("file: why").
std::shared_ptr<SceneData> parseSceneFile(const std::filesystem::path& file, std::string& error);
std::shared_ptr<SceneData> parseSceneText(std::string_view text, std::string label,
                                          std::string& error);

// The build list: {"scenes": ["Splash", "Loader", ...]}. A missing file is an empty list.
std::vector<std::string> readBuildListFile(const std::filesystem::path& file, std::string& error);

struct BuildOptions {
  int scene = 0;
  GameObject* parent = nullptr;
  bool placeRoot = false;  // a template copy: put its root at this pose
  Vec3 position;
  Quat rotation;
};

// Creates the objects of `data`, held (not live) until the caller releases the roots. On failure
// nothing is left behind and `error` names the file, the object path and the name at fault.
bool buildObjects(Engine& engine, const SceneData& data, const BuildOptions& options,
                  std::vector<GameObject*>& roots, std::string& error);

}  // namespace rt
