// The scenario runner: a transcript line per command, and a stop at the first failure naming its
// line.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/automation/scenario.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/probe.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

namespace rt::test {
namespace {

TEST(Scenario, StopsAtTheFirstFailedLineAndNamesIt) {
  Engine engine;
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "P", "scripts": [{"class": "Probe", "counter": 1}]},
      {"name": "B", "scripts": [{"class": "Button", "onClick": [{"target": "P", "op": "bump"}]}]},
      {"name": "Off", "active": false, "scripts": [{"class": "Button"}]}]})",
                                   "s"));
  std::ostringstream out;
  ScenarioRunner runner(engine, out);
  auto r = runner.runText(
      "# comment\n"
      "tap B\n"
      "expect P Probe.counter 2\n"
      "expect @Probe Probe.counter >= 2\n"
      "call P Probe.add 5\n"
      "expect P Probe.counter 7\n"
      "expect P Probe.counter 8\n"
      "expect P Probe.counter 7\n",
      "inline");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedLine, 7);
  EXPECT_NE(r.error.find("inline:7"), std::string::npos) << r.error;
  std::string transcript = out.str();
  EXPECT_EQ(std::count(transcript.begin(), transcript.end(), '\n'), 6)
      << "one line per command up to the failure, none after:\n"
      << transcript;
  EXPECT_NE(transcript.find(R"("ok":false)"), std::string::npos);

  // Each case is a single command that must fail with the given words somewhere in its error. The
  // cases share the engine used above, where the counter now stands at 7, but none of them depends
  // on that value.
  struct Case {
    const char* text;
    const char* why;
  } failing[] = {
      {"tap Off\n", "hidden"},
      {"tap Nowhere\n", "no object"},
      {"expect P Probe.nothing 1\n", "no field"},
      {"frobnicate\n", "unknown command"},
      {"expect-pref int Cash 1\n", "no preference"},
  };
  for (auto& c : failing) {
    std::ostringstream o;
    ScenarioRunner r2(engine, o);
    auto res = r2.runText(c.text, "case");
    EXPECT_FALSE(res.ok) << c.text;
    EXPECT_NE(res.error.find(c.why), std::string::npos) << res.error;
  }
}

// A page plays a scenario a step at a time: each step plays one frame, the lines between frames
// run in the step that needs them, and the transcript and result are those of the one call.
TEST(Scenario, PlayedAStepAtATimeItIsTheSameRunOneFrameAPiece) {
  const char* text =
      "frames 3\n"
      "call P Probe.add 5\n"
      "until P Probe.counter >= 6 within 1\n"
      "wait 0.05\n"
      "expect P Probe.counter 6\n"
      "frames 0\n"
      "until P Probe.counter 99 within 0.05\n"
      "echo not reached\n";
  // Each call has an engine of its own, gone before the next call starts, so both runs begin with
  // the counter at 1. The lambda returns a value, so it checks with EXPECT_TRUE: gtest's ASSERT
  // macros need a function returning void.
  auto play = [&](bool stepwise, std::vector<uint64_t>* framesPerStep, uint64_t& frames) {
    Engine engine;
    EXPECT_TRUE(engine.loadSceneText(
        R"({"objects": [{"name": "P", "scripts": [{"class": "Probe", "counter": 1}]}]})", "s"));
    std::ostringstream out;
    ScenarioRunner runner(engine, out);
    ScenarioResult r;
    // Taken after loading and used as a difference, so the count does not rest on where the static
    // frame counter stood.
    const uint64_t first = Time::frameCount();
    if (stepwise) {
      runner.beginText(text, "inline");
      uint64_t before = Time::frameCount();
      // The call that returns false adds no entry, so a frame played by it would show only in the
      // total.
      while (runner.step()) {
        framesPerStep->push_back(Time::frameCount() - before);
        before = Time::frameCount();
      }
      EXPECT_FALSE(runner.step()) << "an ended scenario stays ended";
      r = runner.result();
    } else {
      r = runner.runText(text, "inline");
    }
    frames = Time::frameCount() - first;
    return std::make_pair(r, out.str());
  };
  std::vector<uint64_t> framesPerStep;
  uint64_t wholeFrames = 0, steppedFrames = 0;
  auto [whole, wholeTranscript] = play(false, nullptr, wholeFrames);
  auto [stepped, steppedTranscript] = play(true, &framesPerStep, steppedFrames);
  EXPECT_FALSE(whole.ok);
  EXPECT_EQ(whole.failedLine, 7) << whole.error;
  EXPECT_NE(whole.error.find("did not happen within"), std::string::npos) << whole.error;
  EXPECT_EQ(stepped.ok, whole.ok);
  EXPECT_EQ(stepped.failedLine, whole.failedLine);
  EXPECT_EQ(stepped.error, whole.error);
  EXPECT_EQ(steppedTranscript, wholeTranscript);
  // 3 frames, none for a condition that holds already, 3 for 0.05 s, and some until the limit.
  EXPECT_GE(wholeFrames, 9u);
  EXPECT_EQ(steppedFrames, wholeFrames);
  // The entries add up to the total checked above, so the step() calls that returned false played
  // no frame.
  EXPECT_EQ(framesPerStep, std::vector<uint64_t>(wholeFrames, 1));
}

}  // namespace
}  // namespace rt::test

namespace rt::test {
namespace {

// Spaces, carriage returns and newlines are trimmed at the edges, but a newline inside the address
// refuses it. The scheme matches in either case and comes back as written.
TEST(AppServices, OnlyHttpAddressesOpenAndEdgesAreTrimmed) {
  struct Case {
    const char* url;
    const char* opened;  // null: refused
  } cases[] = {
      {"https://example.org/game", "https://example.org/game"},
      {"HTTP://example.org", "HTTP://example.org"},
      {"https://example.org/game\n", "https://example.org/game"},
      {"  http://example.org \r\n", "http://example.org"},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"-https://example.org", nullptr},
      {"https://exa\nmple.org", nullptr},
      {"https://", nullptr},
      {"", nullptr},
  };
  for (auto& c : cases) {
    auto got = openableUrl(c.url);
    // A wrongly refused address compares as "(refused)", which fails readably instead of reading
    // an empty optional.
    if (c.opened)
      EXPECT_EQ(got.value_or("(refused)"), c.opened) << c.url;
    else
      EXPECT_FALSE(got) << c.url;
  }
}

}  // namespace
}  // namespace rt::test
