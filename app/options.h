// Command-line options of the game executable.
#pragma once

#include <optional>
#include <string>

namespace roadtest {

struct Options {
  bool headless = false;
  bool freshStore = false;  // an in-memory store: nothing read, nothing kept
  bool quiet = false;       // no debug lines on stderr
  std::string dataDir;
  std::string scene;
  std::string scenario;
  std::string screenshot;
  double after = 3.0;
  std::optional<int> frames;
  std::optional<double> seconds;
  bool help = false;
  std::string error;
};

Options parseOptions(int argc, char** argv);
const char* usageText();

}  // namespace roadtest
