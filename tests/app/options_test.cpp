// The game's command line: a value that is not what the option takes is an error (exit status 2
// in main), never a quiet 0 that runs the game some other way.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace roadtest {
namespace {

// The tests below hand parse a plain word list and look only at the Options that come back. It
// puts the program name in slot 0, as a real command line has it, so argc is one more than the
// number of words. The words are taken by value because argv needs writable, null-ended buffers,
// and w.data() gives those only for as long as this call runs.
Options parse(std::vector<std::string> words) {
  std::vector<char*> argv{const_cast<char*>("roadtest")};
  for (auto& w : words) argv.push_back(w.data());
  return parseOptions(static_cast<int>(argv.size()), argv.data());
}

// The refused values fail for different reasons: 12x has text left over, 99999999999 does not fit
// a 32-bit int, and 1e999 is too large for a double. Zero is the lowest accepted value, while a
// missing word and an empty one get the same message.
TEST(Options, NumbersAreReadInFullAndInRange) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // part of it; null: accepted
  } cases[] = {
      {{"--frames", "abc"}, "--frames takes a whole number of frames"},
      {{"--frames", "12x"}, "not \"12x\""},
      {{"--frames", "1.5"}, "--frames takes"},
      {{"--frames", "-1"}, "--frames takes"},
      {{"--frames", "99999999999"}, "--frames takes"},
      {{"--frames", ""}, "--frames needs a value"},
      {{"--frames"}, "--frames needs a value"},
      {{"--seconds", "-1"}, "--seconds takes a number of seconds"},
      {{"--seconds", "ten"}, "--seconds takes"},
      {{"--seconds", "inf"}, "--seconds takes"},
      {{"--seconds", "1e999"}, "--seconds takes"},
      {{"--after", "3s"}, "--after takes"},
      {{"--after", "-0.5"}, "--after takes"},
      {{"--scene", "Demo", "--frames", "abc"}, "--frames takes"},
      {{"--scene"}, "--scene needs a value"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--break", "belt"}, "--break needs --examine"},
      {{"--frames", "0"}, nullptr},
      {{"--frames", "600"}, nullptr},
      {{"--seconds", "0"}, nullptr},
      {{"--seconds", "2.5"}, nullptr},
      {{"--after", "1e-1"}, nullptr},
  };
  for (auto& c : cases) {
    std::string line;
    for (auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Options o = parse(c.args);
    // An error is matched by a part of its text, but an accepted line must leave the error
    // completely empty.
    if (c.error)
      EXPECT_NE(o.error.find(c.error), std::string::npos) << "error: " << o.error;
    else
      EXPECT_EQ(o.error, "");
  }
}

TEST(Options, AcceptedValuesAreTheOnesGiven) {
  Options o = parse(
      {"--headless", "--scene", "Demo", "--frames", "120", "--seconds", "2.5", "--after", "0.25"});
  ASSERT_EQ(o.error, "");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "Demo");
  EXPECT_EQ(o.frames, 120);
  // 2.5 and 0.25 have exact binary forms, so they can be compared without a tolerance.
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.after, 0.25);
  Options bad = parse({"--seconds", "-1"});
  EXPECT_FALSE(bad.seconds) << "a refused value is not kept";
}

}  // namespace
}  // namespace roadtest
