/*
 * Reads the command line in one pass from left to right into an Options value, then checks the
 * options that depend on each other. Nothing is printed here and the program is not ended: the
 * first problem becomes a sentence in Options::error, which stops the pass and skips the remaining
 * checks, and the caller decides what to show. The small helpers share that error field, so a
 * value they refuse leaves the option it was meant for unchanged.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/number_text.h"

namespace roadtest {

const char* usageText() {
  return "usage: roadtest [options]\n"
         "  --headless            run without a window (also the default when there is no "
         "display)\n"
         "  --scene NAME          start in this scene instead of the first of the build list\n"
         "  --scenario FILE       play a scenario file; exit status 1 at the first failed line\n"
         "  --frames N            headless: run N frames, then quit\n"
         "  --seconds S           headless: run S seconds of real time, then quit\n"
         "  --data-dir DIR        where the store and the log live (or $ROADTEST_DATA_DIR)\n"
         "  --fresh-store         keep preferences in memory only, starting empty\n"
         "  --screenshot FILE     window: write a PNG after --after seconds, then quit\n"
         "  --after SECONDS       when to take the screenshot (default 3)\n"
         "  --quiet               no debug lines on stderr\n"
         "  --timing              at the first frame, print the start-up time and the number of\n"
         "                        shared libraries loaded (on stderr)\n"
         "  --examine [LEVEL|all] the driving examiner plays the level (default: all) and prints\n"
         "                        its judgement; exit status 0 when every run passed. Each run\n"
         "                        keeps its preferences in memory: the store is not touched\n"
         "  --break RULE          with --examine: break this rule on purpose (belt, indicator,\n"
         "                        stop, yield, red-light, no-left-turn, u-turn, posts, hurdle,\n"
         "                        or all: each rule the level has, one run each)\n"
         "  --novice              with --examine: drive as a new keyboard player (keys on or\n"
         "                        off, a reaction time late, seeing only what the screen shows)\n"
         "  --seed N              with --novice: the learner to be (default 1)\n"
         "  --runs K              with --novice: K learners (seeds N to N+K-1) per level; prints\n"
         "                        how many passed\n"
         "Headless with no --scene and no --scenario, the examiner plays every level.\n";
}

namespace {

// The whole text must be the number: "abc", "1.5x" and "" are errors, never 0 or 1.5.
bool fullNumber(std::string_view text, double& out) {
  // The finite test matters to secondsValue: NaN < 0 is false, so a NaN that the parser accepted
  // would otherwise pass for a number of seconds.
  return rt::parseNumber(text, out) && std::isfinite(out);
}

bool fullInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  // from_chars stops at the first character that does not fit, so "12x" yields 12 without an error
  // code; comparing stop with end is what refuses it. By then out has been written, which is why
  // the caller parses into a local.
  auto [stop, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && stop == end;
}

}  // namespace

Options parseOptions(int argc, char** argv) {
  Options o;
  // Seed and runs both default to 1, so their values cannot tell whether the option was given;
  // these flags can, for the last check below.
  bool seedGiven = false, runsGiven = false;
  // Takes i by reference and moves it on to the value, so that the loop does not read the value as
  // an option. Null means that the value was missing or empty and that the error is already set.
  auto value = [&](int& i, std::string_view flag) -> const char* {
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
      o.error = std::string(flag) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  // A count of frames or a number of seconds, not negative.
  auto frameCount = [&](std::string_view flag, const char* v, std::optional<int>& out) {
    int n = 0;
    if (!fullInt(v, n) || n < 0)
      o.error =
          std::string(flag) + " takes a whole number of frames (0 or more), not \"" + v + "\"";
    else
      out = n;
  };
  auto secondsValue = [&](std::string_view flag, const char* v, double& out) {
    double s = 0;
    if (!fullNumber(v, s) || s < 0)
      o.error = std::string(flag) + " takes a number of seconds (0 or more), not \"" + v + "\"";
    else
      out = s;
  };
  // Ends at the first error, so a later argument cannot overwrite the message. --help does not end
  // it: a bad option after it is still reported.
  for (int i = 1; i < argc && o.error.empty(); ++i) {
    std::string_view a = argv[i];
    const char* v = nullptr;
    if (a == "--headless")
      o.headless = true;
    else if (a == "--fresh-store")
      o.freshStore = true;
    else if (a == "--quiet")
      o.quiet = true;
    else if (a == "--timing")
      o.timing = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--scene") {
      if ((v = value(i, a))) o.scene = v;
    } else if (a == "--scenario") {
      if ((v = value(i, a))) o.scenario = v;
    } else if (a == "--data-dir") {
      if ((v = value(i, a))) o.dataDir = v;
    } else if (a == "--screenshot") {
      if ((v = value(i, a))) o.screenshot = v;
    } else if (a == "--after") {
      if ((v = value(i, a))) secondsValue(a, v, o.after);
    } else if (a == "--frames") {
      if ((v = value(i, a))) frameCount(a, v, o.frames);
    } else if (a == "--seconds") {
      double s = 0;
      if ((v = value(i, a))) secondsValue(a, v, s);
      // Covers both a missing value and a refused one. Without the test the optional would be
      // filled with 0 in either case.
      if (o.error.empty()) o.seconds = s;
    } else if (a == "--examine") {
      // The level is optional: a following option, or nothing, means every level.
      bool named = i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--";
      // i moves only when the next argument is taken as the level: in "--examine --novice" the
      // loop still gets to read --novice.
      o.examine = named ? argv[++i] : "all";
    } else if (a == "--break") {
      if ((v = value(i, a))) o.breakRule = v;
    } else if (a == "--novice") {
      o.novice = true;
    } else if (a == "--seed" || a == "--runs") {
      if ((v = value(i, a))) {
        std::string_view text = v;
        // Wider than both targets, so that -1 or 4294967296 is read as it stands and refused by
        // the range tests, where a direct read into uint32_t or a cast could not tell it from a
        // valid number.
        long long n = -1;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        bool whole = ec == std::errc() && end == text.data() + text.size();
        if (a == "--seed" && whole && n >= 0 && n <= 0xffffffffLL) {
          o.seed = static_cast<uint32_t>(n);
          seedGiven = true;
        } else if (a == "--runs" && whole && n >= 1 && n <= 100000) {
          o.runs = static_cast<int>(n);
          runsGiven = true;
        } else {
          o.error = std::string(a) + " needs a whole number" +
                    (a == "--runs" ? " from 1 on" : " from 0 on") + ", not \"" + v + "\"";
        }
      }
    } else
      o.error = "unknown option " + std::string(a);
  }
  // These checks wait until the whole line is read, so the order of options does not matter:
  // "--break stop --examine" is accepted. Each one first looks for an earlier error, so the first
  // message stays.
  if (o.error.empty() && !o.breakRule.empty() && !o.examine) o.error = "--break needs --examine";
  if (o.error.empty() && o.novice && !o.examine) o.error = "--novice needs --examine";
  if (o.error.empty() && o.novice && !o.breakRule.empty())
    o.error = "--novice obeys every rule: it takes no --break";
  if (o.error.empty() && (seedGiven || runsGiven) && !o.novice)
    o.error = std::string(seedGiven ? "--seed" : "--runs") + " needs --novice";
  return o;
}

}  // namespace roadtest
