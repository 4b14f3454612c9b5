// Files and values from outside never abort the game: numbers too large for a double, nesting
// deeper than any file of ours, huge files and broken UTF-8 are each a clear error naming the
// file; enum fields and operation arguments are checked against what the code expects.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/ads/simulated/simulated_ad_network.h"
#include "platform/core/engine.h"
#include "platform/core/json_read.h"
#include "platform/core/log.h"
#include "platform/core/scene_data.h"
#include "platform/core/value.h"

namespace rt::test {

// The gap between 2 and 5 matters: 3 lies inside the range yet names no lane, so a check of the
// lowest and highest value alone would let it through.
enum class Lane { Left = 0, Middle = 1, Right = 2, Shoulder = 5 };

// Only what is registered below can be reached by name. The counter and the said text are not, so
// a test reads them straight from the object to see whether a call got through.
class LaneProbe : public Component {
 public:
  Lane lane = Lane::Middle;
  int count = 0;
  std::string said;
  void add(int n) { count += n; }
  void say(std::string s) { said = std::move(s); }
};

RT_REFLECT(LaneProbe, Component) {
  t.field("lane", &LaneProbe::lane);
  t.op("add", &LaneProbe::add);
  t.op("say", &LaneProbe::say);
}

namespace {

namespace fs = std::filesystem;

// Repeats the opening text, puts the inner text once and repeats the closing text as often: "[",
// "1", "]" at depth 2 gives [[1]].
std::string nested(const std::string& open, const std::string& inner, const std::string& close,
                   int depth) {
  std::string s;
  // This is the exact final length, so the string grows without reallocating. For the 20000 nested
  // children it is (24 + 2) * 20000 = 520000 characters. The cast makes the product a size_t
  // instead of an int.
  s.reserve((open.size() + close.size()) * static_cast<size_t>(depth) + inner.size());
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

struct BadText {
  const char* what;
  std::string text;
  // Looked for both in log lines and in the error string of a direct parse, so it must be wording
  // that all the ways in share.
  const char* says;  // a fragment of the error
};

// Each text breaks in its own way but reaches the same readers. The UTF-8 case is an ordinary
// literal because a raw string would keep \xff as four characters instead of one bad byte. The 256
// in the messages is spelled out here, so it has to follow kMaxJsonDepth if that changes.
std::vector<BadText> badTexts() {
  return {
      {"a number too large for a double", R"({"objects":[{"name":"A","position":[1e999,0,0]}]})",
       "number overflow"},
      {"30000 nested arrays",
       R"({"objects":[{"name":"A","position":)" + nested("[", "0", "]", 30000) + "}]}",
       "nesting deeper than 256 levels"},
      {"20000 nested children",
       R"({"objects":[)" + nested(R"({"name":"A","children":[)", "", "]}", 20000) + "]}",
       "nesting deeper than 256 levels"},
      {"invalid UTF-8 in a name", "{\"objects\":[{\"name\":\"A\xff\xfe\"}]}", "UTF-8"},
      {"a file cut short", R"({"objects":[{"name":"A")", "parse error"},
  };
}

class JsonInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "roadtest-json-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why it gets the string's own buffer and why the
    // path is taken from tmpl afterwards. A failed assertion here keeps gtest from running the
    // test body without a folder.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "templates");
    fs::create_directories(dir_ / "scenes");
  }
  void TearDown() override {
    // With an error code remove_all reports trouble instead of throwing, so a failed clean-up does
    // not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void write(const fs::path& p, const std::string& text) {
    // Binary mode writes the broken bytes unchanged, and the stream closes on return, so the file
    // is complete before a reader opens it. Writing again to the same path replaces the old text.
    std::ofstream out(p, std::ios::binary);
    out << text;
  }
  fs::path dir_;
};

TEST_F(JsonInput, HostileTextIsAnErrorAsSceneTemplateAndValue) {
  EngineOptions o;
  o.assetDir = dir_;
  Engine engine(o);
  for (const BadText& bad : badTexts()) {
    SCOPED_TRACE(bad.what);
    // A new capture for each text, so that a message from an earlier round cannot satisfy this
    // one.
    LogCapture log;
    EXPECT_FALSE(engine.loadSceneText(bad.text, "hostile.json"));
    EXPECT_TRUE(log.contains("hostile.json: not valid JSON", LogLevel::Error));
    EXPECT_TRUE(log.contains(bad.says, LogLevel::Error));

    // The same text as a template that a scene names: the error names both.
    write(dir_ / "templates" / "Hostile.json", bad.text);
    // The scene load above has already logged the same fragment; without clearing, the last check
    // on the template would pass on that old line. The template file is rewritten each round while
    // the engine stays, so the test also relies on it being read again.
    log.clear();
    EXPECT_FALSE(engine.loadSceneText(R"({"objects":[{"name":"Car","template":"Hostile"}]})",
                                      "uses-template.json"));
    EXPECT_TRUE(log.contains("template \"Hostile\"", LogLevel::Error));
    EXPECT_TRUE(log.contains(bad.says, LogLevel::Error));

    // And as a scenario or settings value.
    Value v;
    std::string error;
    // This way in reports through the string instead of the log, hence the search in error.
    EXPECT_FALSE(parseJsonValue(bad.text, v, error));
    EXPECT_NE(error.find(bad.says), std::string::npos) << error;
  }
}

TEST_F(JsonInput, NestingUpToTheLimitStillLoads) {
  Value v;
  std::string error;
  // The limit itself is allowed and one level more is refused, which pins the comparison from both
  // sides.
  EXPECT_TRUE(parseJsonValue(nested("[", "1", "]", kMaxJsonDepth), v, error)) << error;
  EXPECT_FALSE(parseJsonValue(nested("[", "1", "]", kMaxJsonDepth + 1), v, error));
  // Brackets inside strings are text, not nesting; comments only where they are allowed.
  EXPECT_TRUE(parseJsonValue("[\"" + std::string(1000, '[') + "\\\"]\"]", v, error)) << error;
  nlohmann::json j;
  JsonReadOptions comments;
  comments.ignoreComments = true;
  // The braces in the block comment and the brackets in the line comment must not count as
  // nesting. The newline ends the line comment, so the last brace is still part of the JSON.
  EXPECT_TRUE(parseJsonText("{/* " + std::string(1000, '{') + " */ \"a\": 1 // [[[[\n}", j, error,
                            comments))
      << error;
  EXPECT_EQ(j["a"], 1);
}

TEST_F(JsonInput, AHugeFileIsRefusedByItsSizeWithoutReadingIt) {
  const fs::path huge = dir_ / "scenes" / "Huge.json";
  { std::ofstream out(huge); }
  // resize_file needs an existing file, so an empty one is made first. 5 * 1024^3 is 5368709120,
  // the number expected in the message; it does not fit in 32 bits, so the ull suffix is needed
  // and a size cut to 32 bits would show up as 1073741824.
  fs::resize_file(huge, 5ull * 1024 * 1024 * 1024);  // sparse: costs no disk
  std::string error;
  EXPECT_EQ(parseSceneFile(huge, error), nullptr);
  EXPECT_NE(error.find("Huge.json: too large (5368709120 bytes"), std::string::npos) << error;
  nlohmann::json j;
  EXPECT_FALSE(parseJsonFile(huge, j, error));
  // The error string is reused from call to call, but each check looks for wording of its own, so
  // a message left from the call before does not pass.
  EXPECT_FALSE(parseJsonFile(dir_, j, error));  // a folder
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_FALSE(parseJsonFile(dir_ / "missing.json", j, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

TEST_F(JsonInput, BrokenSettingsAndBuildListsKeepTheirDefaults) {
  for (const BadText& bad : badTexts()) {
    SCOPED_TRACE(bad.what);
    write(dir_ / "settings.json", bad.text);
    LogCapture log;
    ads::SimulatedAdSettings s = ads::loadSimulatedAdSettings(dir_ / "settings.json");
    EXPECT_TRUE(log.contains("simulated ad settings", LogLevel::Error));
    EXPECT_TRUE(log.contains(bad.says, LogLevel::Error));
    // Compared with a freshly made settings object, so the test need not repeat the default seed.
    EXPECT_EQ(s.seed, ads::SimulatedAdSettings{}.seed);

    write(dir_ / "build.json", bad.text);
    std::string error;
    // The build list hands its failure back through the string, while the ad settings above put
    // theirs in the log.
    EXPECT_TRUE(readBuildListFile(dir_ / "build.json", error).empty());
    EXPECT_NE(error.find(bad.says), std::string::npos) << error;
  }
}

TEST_F(JsonInput, EnumFieldsTakeOnlyTheirValues) {
  Engine engine;
  struct Case {
    // Pasted into the scene without quotes, so it arrives as a JSON number written exactly like
    // this.
    const char* value;
    bool loads;
  };
  // 0, 2 and 5 are lanes, 3 falls in the gap, 99 and -1 lie outside, and 1e9 is written with an
  // exponent, which the JSON library reads as floating point.
  for (const Case& c : {Case{"0", true}, Case{"2", true}, Case{"5", true}, Case{"3", false},
                        Case{"99", false}, Case{"-1", false}, Case{"1e9", false}}) {
    SCOPED_TRACE(c.value);
    LogCapture log;
    const bool loaded = engine.loadSceneText(
        std::string(R"({"objects":[{"name":"Road","scripts":[{"class":"LaneProbe","lane":)") +
            c.value + "}]}]}",
        "lanes.json");
    EXPECT_EQ(loaded, c.loads);
    if (!c.loads) {
      EXPECT_TRUE(log.contains("lanes.json: Road: LaneProbe.lane: ", LogLevel::Error));
      // For 1e9 only the file, object and field named in the error are checked, not the reason
      // given.
      if (std::string(c.value) != "1e9") {
        EXPECT_TRUE(log.contains("is not one of its values (0, 1, 2, 5)", LogLevel::Error));
      }
    } else {
      // None of the accepted cases is 1, the field's default, so a load that ignored the field
      // would fail here.
      EXPECT_EQ(static_cast<int>(engine.find("Road")->getComponent<LaneProbe>()->lane),
                std::stoi(c.value));
    }
  }
}

TEST_F(JsonInput, OperationsCalledByNameRefuseAnArgumentOfTheWrongKind) {
  Engine engine;
  ASSERT_TRUE(engine.loadSceneText(
      R"({"objects":[{"name":"Road","scripts":[{"class":"LaneProbe"}]}]})", "ops.json"));
  auto* p = engine.find("Road")->getComponent<LaneProbe>();
  const OpInfo* add = p->type().op("add");
  const OpInfo* say = p->type().op("say");
  // Both lookups return pointers that are used right away, so a missing name must end the test
  // here.
  ASSERT_TRUE(add && say);
  LogCapture log;
  add->call(*p, Value(int64_t{3}));
  add->call(*p, Value(2.0));  // a number is a number
  add->call(*p, Value(std::string("7")));
  add->call(*p, Value(true));
  // 3 + 2 = 5. Reading the text "7" as a number would have given 12, and letting true through as 1
  // would have added one more.
  EXPECT_EQ(p->count, 5);
  EXPECT_EQ(log.count("LaneProbe.add: expected an argument of kind int", LogLevel::Error), 2u);
  say->call(*p, Value(std::string("hello")));
  say->call(*p, Value(int64_t{4}));
  EXPECT_EQ(p->said, "hello");
  EXPECT_TRUE(log.contains("LaneProbe.say: expected an argument of kind string, got 4; not called",
                           LogLevel::Error));
  add->call(*p, Value());  // no argument at all: the parameter's default, as a button gives
  EXPECT_EQ(p->count, 5);
  // Two refusals from add and one from say. The call without an argument adds 0 and logs nothing,
  // so it is not among them.
  EXPECT_EQ(log.count("not called", LogLevel::Error), 3u);
}

}  // namespace
}  // namespace rt::test
