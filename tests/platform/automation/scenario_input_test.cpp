// Scenario input that is wrong fails its line with the command's usage, instead of turning a check
// into one that always passes; files the runner cannot sensibly read are refused unread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "examiner/ExamSession.h"
#include "platform/automation/scenario.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/probe.h"
#include "platform/store/prefs.h"

namespace rt::test {
namespace {

namespace fs = std::filesystem;

// Feeds scenario text to a ScenarioRunner and checks both its result and the JSON transcript it
// writes. run() empties the transcript and uses a new runner each time, while the engine and the
// preference store last for the whole test. lines() then parses what that run wrote, so the number
// of entries shows how far the scenario got. The tests that need runFile() or an added command
// build their own runner. The last test needs none of this state and compares the runner's command
// list with the documentation.
class ScenarioInput : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setStderr(false);
    store = makeMemoryStore();
    // Prefs gets only a raw pointer while the fixture owns the store, so TearDown() must detach it
    // before the store is destroyed.
    Prefs::use(store.get());
    // The until and expect lines below rely on this object P, whose Probe.counter starts at 1.
    ASSERT_TRUE(engine.loadSceneText(
        R"({"objects": [{"name": "P", "scripts": [{"class": "Probe", "counter": 1}]}]})", "s"));
  }
  void TearDown() override {
    Prefs::use(nullptr);
    Log::setStderr(true);
  }

  ScenarioResult run(const std::string& text) {
    transcript.str("");
    ScenarioRunner runner(engine, transcript);
    return runner.runText(text, "case");
  }
  // Each transcript line must be JSON whatever the input was.
  std::vector<nlohmann::json> lines() const {
    std::vector<nlohmann::json> out;
    std::istringstream in(transcript.str());
    // parse() throws on anything that is not JSON, so a malformed transcript line fails the test
    // that reads it.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  Engine engine;
  std::unique_ptr<PrefStore> store;
  std::ostringstream transcript;
};

TEST_F(ScenarioInput, TheBadScenarioOfTheBugReportFailsAtItsFirstBadNumber) {
  auto r =
      run("echo start\n"
          "frames abc\n"
          "wait banana\n"
          "wait-game -5\n"
          "until P Probe.counter >= 30 within xyz\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedLine, 2);
  // The result's error carries the name given to runText() and the line number. The transcript
  // entry has the line in a field of its own, so its error text lacks that prefix.
  EXPECT_EQ(r.error, "case:2: \"abc\" is not a whole number (usage: frames N)");
  auto transcriptLines = lines();
  ASSERT_EQ(transcriptLines.size(), 2u) << "nothing after the failed line runs";
  EXPECT_EQ(transcriptLines[1]["line"], 2);
  EXPECT_EQ(transcriptLines[1]["ok"], false);
  EXPECT_EQ(transcriptLines[1]["error"], "\"abc\" is not a whole number (usage: frames N)");
}

TEST_F(ScenarioInput, MalformedArgumentsFailTheLineWithTheUsage) {
  // Several numbers are well formed but out of range: 99999999999999999999 exceeds 64 bits, 1e999
  // overflows a double, 1e39 fits a double but not a float, and 3000000000 is above the 32-bit
  // maximum of 2147483647.
  struct Case {
    const char* line;
    const char* why;  // part of the error
    const char* usage;
  } cases[] = {
      {"frames 1.5x", "not a whole number", "frames N"},
      {"frames -3", "cannot be negative", "frames N"},
      {"frames", "takes 1 argument, got 0", "frames N"},
      {"frames 1 2", "takes 1 argument, got 2", "frames N"},
      {"frames 99999999999999999999", "not a whole number", "frames N"},
      {"wait banana", "not a number of seconds", "wait SECONDS"},
      {"wait -1", "cannot be negative", "wait SECONDS"},
      {"wait nan", "not a number of seconds", "wait SECONDS"},
      {"wait-game -5", "cannot be negative", "wait-game SECONDS"},
      {"wait-game 1e999", "not a number of seconds", "wait-game SECONDS"},
      {"step 0", "between 0 and 1", "step SECONDS"},
      {"until P Probe.counter 1 within xyz", "\"xyz\" is not a number", "until PATH"},
      {"until P Probe.counter 1 within 0", "positive number", "until PATH"},
      {"until P Probe.counter 1 within -2", "positive number", "until PATH"},
      {"until P Probe.counter within 3", "takes 3 or 4 arguments", "until PATH"},
      {"until P Probe.counter 1 junk", "is no comparison", "until PATH"},
      {"until P Probe.counter >= 1.5x", "not a value", "until PATH"},
      // Would have compared as the text "1.5x" and so passed.
      {"expect P Probe.counter != 1.5x", "not a value", "expect PATH"},
      {"expect P Probe.counter 1 junk", "is no comparison", "expect PATH"},
      {"expect P Probe.counter", "takes 3 to 4 arguments, got 2", "expect PATH"},
      {"set-pref int Cash 1e999", "not a value", "set-pref int|float|string KEY VALUE"},
      {"set-pref int Cash 3000000000", "32 bits", "set-pref"},
      {"set-pref int Cash 1.5", "not an integer", "set-pref"},
      {"set-pref float F 1e39", "cannot hold", "set-pref"},
      {"set-pref long Cash 1", "int, float or string", "set-pref"},
      {"expect-log error \"x\" 1.5", "not a whole number", "expect-log error|debug TEXT [COUNT]"},
      {"expect-no-log error \"x\" 0", "takes 2 arguments, got 3", "expect-no-log"},
      {"expect-audio play Horn many", "not a whole number", "expect-audio"},
      {"axis steer 2", "from -1 to 1", "axis NAME VALUE"},
      {"axis steer left", "not a number", "axis NAME VALUE"},
      {"slide P 0.5f", "not a number", "slide PATH VALUE"},
      {"timescale -1", "cannot be negative", "timescale VALUE"},
      {"expect-timescale one", "not a number", "expect-timescale VALUE"},
      {"app-pause yes", "true or false", "app-pause true|false"},
      {"clear-log now", "takes 0 arguments, got 1", "clear-log"},
      {"tap", "takes 1 argument, got 0", "tap PATH"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The bad line sits between two good ones. Two transcript entries, the second failed, prove
    // that the first echo ran and the last did not.
    auto r = run(std::string("echo before\n") + c.line + "\necho after\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedLine, 2);
    EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
    // The closing bracket is left out of the search, so a case may give just the start of a usage,
    // such as "until PATH".
    EXPECT_NE(r.error.find(std::string("(usage: ") + c.usage), std::string::npos) << r.error;
    auto transcriptLines = lines();
    ASSERT_EQ(transcriptLines.size(), 2u);
    EXPECT_EQ(transcriptLines[1]["ok"], false);
  }
  // The cases share one store, so a value written by any refused set-pref of Cash would still be
  // here.
  EXPECT_FALSE(Prefs::hasKey("Cash")) << "a refused value writes nothing";
}

TEST_F(ScenarioInput, WellFormedEdgeValuesStillPass) {
  // These values sit on the edges of what is accepted: zero durations, a step of 1, the smallest
  // 32-bit integer, an axis at -1 and an expected log count of 0. The time scale goes back to 1
  // after its zero check.
  auto r =
      run("frames 0\n"
          "wait 0\n"
          "wait-game 0\n"
          "step 1\n"
          "step 0.02\n"
          "frames 2\n"
          "until P Probe.counter >= 1 within 0.5\n"
          "expect P Probe.counter == 1\n"
          "expect P Probe.counter 1\n"
          "expect P name P\n"
          "set-pref int Cash -2147483648\n"
          "expect-pref int Cash -2147483648\n"
          "set-pref float F -1.5e3\n"
          "expect-log error \"nothing\" 0\n"
          "axis steer -1\n"
          "app-pause false\n"
          "timescale 0\n"
          "expect-timescale 0\n"
          "timescale 1\n"
          "echo any words at all\n");
  EXPECT_TRUE(r.ok) << r.error;
  // Twenty commands give twenty entries, one for each line.
  EXPECT_EQ(lines().size(), 20u);
}

TEST_F(ScenarioInput, InvalidUtf8IsAnErrorLineAndTheTranscriptStaysJson) {
  const std::string bad[] = {
      "echo \xff",
      "echo \xc0\xaf",             // an overlong "/"
      "echo \xed\xa0\x80",         // a UTF-16 surrogate
      "echo \xe2\x82",             // cut short
      "tap \"Canvas/\xe9t\xe9\"",  // Latin-1, not UTF-8
  };
  for (auto& line : bad) {
    // PrintToString() escapes the invalid bytes, which keeps the failure message readable.
    SCOPED_TRACE(testing::PrintToString(line));
    auto r = run("echo ok\n" + line + "\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedLine, 2);
    EXPECT_NE(r.error.find("not valid UTF-8"), std::string::npos) << r.error;
    auto transcriptLines = lines();
    ASSERT_EQ(transcriptLines.size(), 2u);
    EXPECT_EQ(transcriptLines[1]["ok"], false);
  }
  // Characters of two, three and four bytes must pass, and so must a line ending in CR LF.
  auto r = run("echo Fahrschüler \xe2\x82\xac \xf0\x9f\x9a\x97\r\n");
  EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(ScenarioInput, FilesThatCannotBeAScenarioAreRefusedUnread) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("scenario_input_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path big = dir / "big.scn";
  {
    // Valid lines all the way, one byte over the limit: the size alone refuses it.
    std::ofstream out(big, std::ios::binary);
    std::string line(63, '#');
    line += '\n';
    // Each line is 64 bytes, so 262,144 of them fill 16 MiB exactly and the final command takes
    // the file past it.
    for (size_t n = 0; n < ScenarioRunner::kMaxScenarioBytes / line.size(); ++n) out << line;
    out << "frames 1\n";
  }
  ASSERT_GT(fs::file_size(big), ScenarioRunner::kMaxScenarioBytes);
  const fs::path atLimit = dir / "limit.scn";
  {
    std::ofstream out(atLimit, std::ios::binary);
    std::string text = "echo fits\n";
    // Padding with newlines brings the file to exactly the limit, which is still accepted. The
    // blank lines add no transcript entries, so the echo is the only one expected below.
    text.resize(ScenarioRunner::kMaxScenarioBytes, '\n');
    out << text;
  }
  // /dev/zero never ends, so a runner that tried to read it before checking the file type would
  // not return.
  struct Case {
    fs::path file;
    const char* why;
  } cases[] = {
      {"/dev/zero", "not a regular file"},
      {dir, "not a regular file"},
      {dir / "missing.scn", "cannot be read"},
      {big, "larger than 16 MiB"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    // runFile() is called directly here, without run(), so the transcript has to be emptied by
    // hand.
    transcript.str("");
    ScenarioRunner runner(engine, transcript);
    auto r = runner.runFile(c.file);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
    auto transcriptLines = lines();
    // The single entry is the refusal itself.
    ASSERT_EQ(transcriptLines.size(), 1u) << "no line of it ran";
    EXPECT_EQ(transcriptLines[0]["ok"], false);
  }
  transcript.str("");
  ScenarioRunner runner(engine, transcript);
  auto r = runner.runFile(atLimit);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lines().size(), 1u);
  fs::remove_all(dir);
}

TEST_F(ScenarioInput, AnAddedCommandWithAUsageHasItsArgumentsCounted) {
  transcript.str("");
  ScenarioRunner runner(engine, transcript);
  int calls = 0;
  // The two ones are the least and the most arguments allowed. The count is checked before the
  // handler is called, so the bare "honk" leaves calls at 1.
  runner.addCommand({"honk", "honk TIMES", 1, 1}, [&](const auto&, std::string&) {
    ++calls;
    return true;
  });
  EXPECT_TRUE(runner.runText("honk 3\n", "case").ok);
  auto r = runner.runText("honk\n", "case");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("takes 1 argument, got 0 (usage: honk TIMES)"), std::string::npos)
      << r.error;
  EXPECT_EQ(calls, 1);
}

// docs/scenarios.md's table of commands lists exactly the game's commands, with their usage.
TEST(ScenarioDocs, TheCommandTableMatchesTheRunner) {
  // Four steps up lead from this file through automation, platform and tests to the project root;
  // moving the file to another depth breaks the path.
  const fs::path doc = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                       "docs" / "scenarios.md";
  std::ifstream in(doc);
  ASSERT_TRUE(in) << doc;
  // Rows of the table under "## Commands": | `usage` / `usage` | does |
  std::map<std::string, std::string> documented;  // name -> usage
  bool inCommands = false;
  const std::regex code("`([^`]+)`");
  for (std::string line; std::getline(in, line);) {
    // Any other second-level heading ends the section, so tables elsewhere in the document are
    // ignored. Deeper headings begin with "###" and do not match.
    if (line.rfind("## ", 0) == 0) inCommands = line == "## Commands";
    if (!inCommands || line.rfind("| `", 0) != 0) continue;
    // Cuts out the first cell: "| `frames N` | text |" gives "`frames N`". An escaped pipe does
    // not end the cell, because a backslash stands before it.
    const std::string first = line.substr(2, line.find(" | ", 2) - 2);
    for (std::sregex_iterator it(first.begin(), first.end(), code), end; it != end; ++it) {
      std::string usage = (*it)[1];
      // A pipe inside a Markdown table cell is written with a backslash. Removing it turns
      // "true\|false" into "true|false", as the runner spells it.
      for (size_t p; (p = usage.find("\\|")) != std::string::npos;) usage.replace(p, 2, "|");
      const std::string name = usage.substr(0, usage.find(' '));
      // emplace() keeps the first entry and returns false for a repeated name.
      EXPECT_TRUE(documented.emplace(name, usage).second) << name << " is documented twice";
    }
  }
  ASSERT_FALSE(documented.empty()) << "no command table found in " << doc;

  Engine engine;
  std::ostringstream out;
  ScenarioRunner runner(engine, out);
  exam::addExamineCommand(runner, engine);  // as the game adds it
  std::set<std::string> known;
  for (auto& c : runner.commands()) {
    SCOPED_TRACE(c.name);
    // Recorded before the lookup, so that known holds the runner's commands whether documented or
    // not.
    known.insert(c.name);
    auto it = documented.find(c.name);
    if (it == documented.end()) {
      ADD_FAILURE() << "the command " << c.name << " is not in " << doc.filename();
      // Going on after a failure lets one run name every undocumented command, and keeps the end
      // iterator from being dereferenced below.
      continue;
    }
    // Commands added without a usage check their own arguments; only their name is known here.
    if (!c.usage.empty()) {
      EXPECT_EQ(it->second, c.usage);
    }
  }
  // The loop above finds commands without documentation; this one finds documentation without a
  // command.
  for (auto& [name, usage] : documented)
    EXPECT_TRUE(known.count(name))
        << doc.filename() << " documents " << usage << ", which no runner knows";
}

}  // namespace
}  // namespace rt::test
