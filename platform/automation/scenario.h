// The headless scenario runner: plays a scenario file line by line against the running engine,
// writes a transcript of one JSON object a line, and stops at the first failed expectation.
// The language is described in docs/scenarios.md.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace rt {

class Engine;
class GameObject;
class Component;
struct FieldInfo;

struct ScenarioResult {
  bool ok = true;
  int failedLine = 0;
  std::string error;
};

class ScenarioRunner {
 public:
  ScenarioRunner(Engine& engine, std::ostream& transcript);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  ScenarioResult runFile(const std::filesystem::path& file);
  // `baseDir` resolves relative paths named in the text.
  ScenarioResult runText(std::string_view text, std::string label,
                         const std::filesystem::path& baseDir = {});

  // The same a frame at a time, for a caller that owns the loop (a page's animation frames):
  // begin reads the scenario (false: it cannot be read, and result() says why), each step()
  // plays its lines up to and including the next frame one of them asks for, and false says it
  // has ended, result() telling how. runFile and runText are begin, then step until the end.
  bool beginFile(const std::filesystem::path& file);
  void beginText(std::string_view text, std::string label,
                 const std::filesystem::path& baseDir = {});
  bool step();
  const ScenarioResult& result() const { return result_; }

  // The real step of each frame the runner drives (default 1/60 s).
  double frameStep = 1.0 / 60.0;
  // Set by `pace realtime`: a page plays the scenario a frame per display frame from here on,
  // so that a person or a test can touch the page between frames (`pace fast`: as fast as it
  // can again). Nothing else reads it.
  bool realtime = false;
  // Scenario files larger than this are refused unread.
  static constexpr size_t kMaxScenarioBytes = size_t{16} << 20;

  // A command: its name, the usage shown when its arguments are wrong, and how many arguments
  // it takes (maxArgs -1: any number).
  struct CommandInfo {
    std::string name;
    std::string usage;
    int minArgs = 0;
    int maxArgs = -1;
  };
  // Extra commands a front end or a test adds: return false with `error` set to fail. `args[0]`
  // is the command's name. An extra command of a built-in's name replaces it. Without a
  // CommandInfo the command checks its own arguments.
  using Command = std::function<bool(const std::vector<std::string>& args, std::string& error)>;
  void addCommand(std::string name, Command command);
  void addCommand(CommandInfo info, Command command);
  // Every command this runner knows, the added ones first.
  std::vector<CommandInfo> commands() const;
  // Called after every frame the runner drives (the window redraws, say).
  std::function<void()> afterFrame;

 private:
  struct Impl;
  Engine& engine_;
  std::ostream& out_;
  struct Extra {
    CommandInfo info;
    Command run;
  };
  std::vector<Extra> extra_;
  std::unique_ptr<Impl> play_;  // the scenario being played, until its end
  ScenarioResult result_;
};

// Finds an object for a scenario: a path from a root ("Canvas/Menu/Play"), or "@Class" for the
// first live object with a script of that class, optionally followed by "/child/path".
GameObject* findForScenario(Engine& engine, std::string_view path);

}  // namespace rt
