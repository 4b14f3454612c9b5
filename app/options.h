// Command-line options of the game executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace roadtest {

struct Options {
  bool headless = false;
  bool freshStore = false;  // an in-memory store: nothing read, nothing kept
  bool quiet = false;       // no debug lines on stderr
  bool timing = false;      // say on stderr how long the start took, at the first frame
  std::string dataDir;
  std::string scene;
  std::string scenario;
  std::string screenshot;
  double after = 3.0;
  std::optional<int> frames;
  std::optional<double> seconds;
  // --examine: the driving examiner plays this level ("all": every driving level), obeying every
  // rule or breaking `breakRule` (a rule name, or "all" for each rule a level has).
  std::optional<std::string> examine;
  std::string breakRule;
  // --novice: the examiner drives as a new keyboard player; --seed picks the learner, --runs
  // examines that many learners (seeds from --seed on) per level.
  bool novice = false;
  uint32_t seed = 1;
  int runs = 1;
  bool help = false;
  std::string error;
};

Options parseOptions(int argc, char** argv);
const char* usageText();

}  // namespace roadtest
