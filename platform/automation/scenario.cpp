/*
 * Plays a text scenario against the engine, one command a line, and writes one JSON line per
 * command to the transcript. step() drives Impl::advance(), which reads a line, splits it into
 * words and runs it through exec(). A command that needs frames does not loop itself: it leaves a
 * Wait, and each step() plays one frame of it until its condition holds or its limit passes. The
 * first failed line ends the scenario and puts its error in the result. Commands report through a
 * bool and an error string, with badArgs asking exec() to add the usage.
 */
#include "platform/automation/scenario.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/core/scene_data.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

namespace rt {

namespace {

// Splits a line into words; quoted strings and bracketed JSON stay whole.
std::vector<std::string> tokenize(std::string_view line) {
  // Brackets and quotes stay in the word for parseValue() to read as JSON: `set P C.f [1, 2] #
  // note` gives the four words set, P, C.f and [1, 2].
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // A # starts a comment only where a word would begin; inside a word, as in a#b, it is kept.
    if (i >= line.size() || line[i] == '#') break;
    size_t start = i;
    int depth = 0;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      char c = line[i];
      if (quoted) {
        // Skips the escaped character, so \" does not close the string. A backslash at the very
        // end leaves i one past the line; substr cuts the length and the outer loop ends.
        if (c == '\\')
          ++i;
        else if (c == '"')
          quoted = false;
        continue;
      }
      if (c == '"')
        quoted = true;
      else if (c == '[' || c == '{')
        ++depth;
      else if (c == ']' || c == '}')
        --depth;
      else if (depth <= 0 && std::isspace(static_cast<unsigned char>(c)))
        break;
    }
    out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

// Tries JSON first and falls back to plain text: 12 is a number, true a boolean, T1_L0 a string.
// On failure `error` holds the reason, and the JSON parser's own message is dropped.
bool parseValue(const std::string& text, Value& out, std::string& error) {
  std::string jsonError;
  try {
    if (parseJsonValue(text, out, jsonError)) return true;
  } catch (const std::exception&) {
    // A number too large for a double ("1e999") is thrown past the parse errors.
    error = "not a value: " + text + " (out of range)";
    return false;
  }
  // A bare word reads as a string, so `expect-scene T1_L0` needs no quotes; but a word that starts
  // like a number must be one, or a typo ("1.5x") would quietly compare as text.
  const char first = text.empty() ? '\0' : text.front();
  const bool numeric = std::isdigit(static_cast<unsigned char>(first)) || first == '-' ||
                       first == '+' || first == '.';
  // Broken JSON such as [1, stays an error instead of turning into text, and so does an empty
  // word.
  if (!text.empty() && !numeric && first != '"' && first != '[' && first != '{') {
    out = Value(text);
    return true;
  }
  error = "not a value: " + text;
  return false;
}

// The length of the longest valid UTF-8 prefix of `text` (overlong forms and surrogates count as
// invalid): JSON transcripts can only carry valid text.
size_t validUtf8Prefix(std::string_view text) {
  // i moves only over whole, checked characters, so whichever return is taken gives the offset of
  // the first bad byte sequence.
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The top bits of the first byte give the length of the character. A continuation byte in
    // first place, or a byte from 0xF8 up, gives 0 and ends the prefix, as does a character cut
    // off by the end of the text.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return i;
    uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc >> 6) != 0x2) return i;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs n bytes. The bytes C0 AF decode to 0x2F with n = 2, which
    // is below 0x80, so this overlong form is refused.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
    i += n;
  }
  return i;
}

// The indent of -1 keeps an entry on one line. Error texts can carry bytes that are not UTF-8, for
// example from a file name; the handler replaces them, where the default would throw.
std::string dumpLine(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Goes through the value's text form. With exceptions off, text that does not parse gives a
// discarded value instead of throwing out of the command.
nlohmann::json toJson(const Value& v) {
  return nlohmann::json::parse(v.toString(), nullptr, false);
}

// Walks up the base types, so the name of a base class also finds a derived component. With
// several matches the first in the object's list wins.
Component* componentByClass(GameObject* o, std::string_view cls) {
  for (auto& c : o->components())
    for (const TypeInfo* t = &c->type(); t; t = t->base)
      if (t->name == cls) return c.get();
  return nullptr;
}

}  // namespace

// Besides plain paths this takes @Class and @Class/child. "@Slider/Knob" looks up the type Slider,
// takes the first component of it that the engine finds and searches for Knob from that
// component's object. An unknown class or no such component gives null, like a path that leads
// nowhere.
GameObject* findForScenario(Engine& engine, std::string_view path) {
  if (!path.empty() && path.front() == '@') {
    std::string_view rest = path.substr(1);
    size_t slash = rest.find('/');
    std::string cls(rest.substr(0, slash));
    const TypeInfo* type = Registry::find(cls);
    if (!type) return nullptr;
    Component* c = engine.findFirst(*type);
    if (!c) return nullptr;
    if (slash == std::string_view::npos) return &c->gameObject();
    return c->gameObject().find(rest.substr(slash + 1));
  }
  return engine.find(path);
}

// The state of one scenario being played. beginText() fills the members from `self` to `note` by
// position, so adding or moving one among them changes what its initialiser sets.
struct ScenarioRunner::Impl {
  ScenarioRunner& self;
  Engine& engine;
  std::ostream& out;
  std::filesystem::path base;
  LogCapture logs;
  // Sounds recorded before the scenario began lie below this index and do not count for
  // expect-audio.
  size_t audioStart = AudioLog::events().size();
  int line = 0;
  std::string command;
  nlohmann::json note;  // extra members for this line's transcript entry

  bool fail(std::string& err, std::string why) {
    err = std::move(why);
    return false;
  }

  // The one place where a scenario's frames are run, so the afterFrame hook sees each of them.
  void frame() {
    engine.runFrame(self.frameStep);
    if (self.afterFrame) self.afterFrame();
  }

  GameObject* object(const std::string& path, std::string& err) {
    GameObject* o = findForScenario(engine, path);
    if (!o) fail(err, "no object \"" + path + "\"");
    return o;
  }

  // "Class.member" on an object.
  bool member(GameObject* o, const std::string& what, Component*& comp, std::string& name,
              std::string& err) {
    // Splits at the first dot: "Mover.speed" becomes class Mover and member speed. On success
    // `comp` is never null.
    size_t dot = what.find('.');
    if (dot == std::string::npos) return fail(err, "expected Class.member, got " + what);
    std::string cls = what.substr(0, dot);
    name = what.substr(dot + 1);
    comp = componentByClass(o, cls);
    if (!comp) return fail(err, "\"" + o->path() + "\" has no script " + cls);
    return true;
  }

  // The order of the tests decides what a word means: without a dot it is a property of the
  // object, then come the axes of position and rotation, and the rest is read as Class.member.
  bool readField(GameObject* o, const std::string& what, Value& out, std::string& err) {
    if (what.find('.') == std::string::npos) return objectProperty(o, what, out, err);
    if (what.rfind("position.", 0) == 0 || what.rfind("rotation.", 0) == 0) {
      // Both words are eight letters long, so the property is the first eight characters and the
      // axis starts after the dot: "position.z" gives "position" and "z", index 2.
      Value v;
      if (!objectProperty(o, what.substr(0, 8), v, err)) return false;
      std::string axis = what.substr(9);
      int i = axis == "x" ? 0 : axis == "y" ? 1 : axis == "z" ? 2 : -1;
      if (i < 0) return fail(err, "an axis is x, y or z");
      out = v.asList()[i];
      return true;
    }
    Component* c = nullptr;
    std::string name;
    if (!member(o, what, c, name, err)) return false;
    // Answered before the field lookup, because the switch belongs to the component and need not
    // be among its reflected fields.
    if (name == "enabled") {
      out = Value(c->enabled());
      return true;
    }
    const FieldInfo* f = c->type().field(name);
    if (!f) return fail(err, c->type().name + " has no field " + name);
    out = f->get(static_cast<const void*>(c));
    return true;
  }

  bool objectProperty(GameObject* o, const std::string& p, Value& out, std::string& err) {
    if (p == "live")
      out = Value(o->live());
    else if (p == "shown")
      out = Value(o->activeSelf());
    else if (p == "tag")
      out = Value(o->tag());
    else if (p == "name")
      out = Value(o->name());
    else if (p == "children")
      out = Value(static_cast<int>(o->childCount()));
    else if (p == "position") {
      Vec3 v = o->transform().position();
      out = Value(Value::List{v.x, v.y, v.z});
    } else if (p == "rotation") {
      Vec3 v = o->transform().eulerAngles();
      out = Value(Value::List{v.x, v.y, v.z});
    } else
      return fail(err, "unknown property \"" + p +
                           "\" (live, shown, tag, name, children, position, rotation)");
    return true;
  }

  // False has two meanings here: the comparison does not hold, or it cannot be made. Only the
  // second sets err, so the caller must look at err before trusting the answer.
  static bool compare(const Value& a, const std::string& op, const Value& b, std::string& err) {
    if (op == "==") return a.looselyEquals(b);
    if (op == "!=") return !a.looselyEquals(b);
    if (!a.isNumber() || !b.isNumber()) {
      err = "ordering needs numbers";
      return false;
    }
    double x = a.asNumber(), y = b.asNumber();
    if (op == "<") return x < y;
    if (op == "<=") return x <= y;
    if (op == ">") return x > y;
    if (op == ">=") return x >= y;
    err = "unknown comparison " + op;
    return false;
  }

  // expect PATH MEMBER [OP] VALUE, evaluated once.
  bool evalExpect(const std::vector<std::string>& a, size_t from, bool& holds, std::string& err) {
    // `from` is the index of PATH in the words. The return value tells whether the condition could
    // be evaluated, and `holds` whether it is true; when it is false, err already carries the text
    // for the transcript.
    if (a.size() < from + 3) return fail(err, "usage: expect PATH Class.field [OP] VALUE");
    std::string path = a[from], what = a[from + 1];
    std::string op = "==";
    std::string valueText = a[from + 2];
    // With `expect Car Mover.speed >= 5` and from = 1, a[3] is the operator and a[4] the value.
    // Without an operator the value sits at a[3] and the test is equality.
    if (a.size() >= from + 4 &&
        (a[from + 2] == "==" || a[from + 2] == "!=" || a[from + 2] == "<" || a[from + 2] == "<=" ||
         a[from + 2] == ">" || a[from + 2] == ">=")) {
      op = a[from + 2];
      valueText = a[from + 3];
    }
    Value want;
    if (!parseValue(valueText, want, err)) return false;
    GameObject* o = findForScenario(engine, path);
    if (!o) {
      // A missing object is an answer only for `exists`: false then holds and true does not. For
      // other members it is an error.
      if (what == "exists") {
        holds = want.isBool() && !want.asBool();
        note["value"] = false;
        return true;
      }
      return fail(err, "no object \"" + path + "\"");
    }
    Value got;
    if (what == "exists")
      got = Value(true);
    else if (!readField(o, what, got, err))
      return false;
    // Kept apart from err, so that an impossible comparison can be told from one that is merely
    // false.
    std::string cmpErr;
    holds = compare(got, op, want, cmpErr);
    if (!cmpErr.empty()) return fail(err, cmpErr);
    note["value"] = toJson(got);
    if (!holds)
      err =
          path + " " + what + " is " + got.toString() + ", expected " + op + " " + want.toString();
    return true;
  }

  // A command that plays frames leaves a wait: before each frame the runner asks `done` (given
  // the seconds of frames played for it so far), and fails the line once `limit` seconds have
  // been played without it (a negative limit: none).
  struct Wait {
    std::function<bool(double played)> done;
    double limit = -1;
    std::string what;                  // the failure's words: "<what> did not happen within ..."
    std::function<std::string()> why;  // and what the condition said last, if anything
    // Seconds of frames, counted in frameStep, not wall-clock time.
    double played = 0;
  };
  std::optional<Wait> wait;

  bool runUntil(std::function<bool()> cond, double maxRealSeconds, const std::string& what,
                std::function<std::string()> why = {}) {
    // Only stores the wait; true means the line was accepted, not that the condition holds.
    // advance() sees the pending wait and leaves the line open until pollWait() settles it.
    wait = Wait{[cond = std::move(cond)](double) { return cond(); }, maxRealSeconds, what,
                std::move(why)};
    return true;
  }

  // The scenario's text and where the player is in it.
  std::istringstream lines;
  std::string label;
  std::vector<std::string> args;  // the words of the line being played
  ScenarioResult result;

  // One frame of the pending wait. Played: true, and the line goes on. Otherwise the wait is
  // over, `ok` says how and `err` why not.
  bool pollWait(bool& ok, std::string& err) {
    try {
      // The condition is asked before the limit and before the frame. One that already holds plays
      // no frame, and one that comes true on the last allowed frame still passes. With limit 1 and
      // a step of 0.5, two frames are played, the condition is asked a third time, and only then
      // does the line fail.
      if (wait->done(wait->played)) {
        ok = true;
        return false;
      }
      if (wait->limit >= 0 && wait->played >= wait->limit) {
        err = wait->what + " did not happen within " + std::to_string(wait->limit) + " s";
        if (wait->why) {
          std::string said = wait->why();
          if (!said.empty()) err += ": " + said;
        }
        ok = false;
        return false;
      }
      // Game code runs in here, so the try block covers the frame as well as the condition: an
      // exception fails the line that was waiting.
      frame();
      wait->played += self.frameStep;
      return true;
    } catch (const std::exception& e) {
      ok = false;
      err = std::string("the command threw: ") + e.what();
      return false;
    }
  }

  // The transcript's entry for the line just played; false (and the result set) when it failed.
  bool finishLine(bool ok, std::string err) {
    // args must not be empty here: the first word names the command in the entry.
    nlohmann::json entry = {{"line", line},
                            {"do", args[0]},
                            {"ok", ok},
                            {"frame", Time::frameCount()},
                            {"time", Time::time()}};
    if (args.size() > 1) {
      std::string rest;
      for (size_t i = 1; i < args.size(); ++i) rest += (i > 1 ? " " : "") + args[i];
      entry["args"] = rest;
    }
    // Copied after the standard members, so a note with the same key would replace one of them.
    for (auto& [k, v] : note.items()) entry[k] = v;
    if (!ok) {
      if (err.empty()) err = "expectation failed";
      entry["error"] = err;
    }
    out << dumpLine(entry) << "\n";
    // Flushed line by line, so the entries up to the last finished command are out even if the
    // process dies in the next one.
    out.flush();
    // The result is written only on failure; a scenario that reaches its end keeps the default
    // one.
    if (!ok) result = {false, line, label + ":" + std::to_string(line) + ": " + err};
    return ok;
  }

  // Plays lines until one has played a frame (true) or the scenario has ended (false).
  bool advance() {
    // Lines that need no frame are played back to back within one call. A `tap` followed by an
    // `expect` therefore checks the state before any further frame has run; a `frames 1` between
    // them changes that.
    for (;;) {
      // A wait belongs to the line read earlier. Once it is over, that line gets its entry, and
      // the loop goes on to the next line without returning.
      if (wait) {
        bool ok = false;
        std::string err;
        if (pollWait(ok, err)) return true;
        wait.reset();
        if (!finishLine(ok, std::move(err))) return false;
        continue;
      }
      std::string raw;
      if (!std::getline(lines, raw)) return false;
      ++line;
      // Files with Windows line ends leave a carriage return, since the text is read in binary.
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      // Cleared per line, so that a value noted by one command does not show up in the entry of
      // the next.
      note = nlohmann::json::object();
      std::string err;
      bool ok = false;
      const size_t valid = validUtf8Prefix(raw);
      if (valid < raw.size()) {
        err = "the line is not valid UTF-8 (byte " + std::to_string(valid + 1) + ")";
        // The words cannot be shown, but finishLine() needs a first one. The offset is counted
        // from 0, so the message adds 1.
        args = {"?"};
      } else {
        args = tokenize(raw);
        // Blank and comment lines count towards the line number but get no entry.
        if (args.empty()) continue;
        try {
          ok = exec(args, err);
        } catch (const std::exception& e) {
          // A script or a value the game did not expect: the line fails, the run stays up.
          ok = false;
          err = std::string("the command threw: ") + e.what();
        }
      }
      if (ok && wait) continue;  // its frames are played next
      // A command may have set a wait and then failed; left in place, it would be played as if it
      // belonged to the next line.
      wait.reset();
      if (!finishLine(ok, std::move(err))) return false;
    }
  }

  bool prefKind(const std::string& kind, std::string& err) {
    if (kind == "int" || kind == "float" || kind == "string") return true;
    return badArg(err, "a preference kind is int, float or string, not " + kind);
  }

  // ---- Arguments ----
  // A malformed argument fails the line with the command's usage; `badArgs` says so to exec.
  bool badArgs = false;
  bool badArg(std::string& err, std::string why) {
    badArgs = true;
    return fail(err, std::move(why));
  }

  // The whole text must be the number: "1.5x", "abc" and "" are errors, not 1.5 or 0.
  bool number(const std::string& text, double& out, std::string& err, const char* what) {
    double v = 0;
    // The finite test keeps infinities and NaN out of the range checks that callers make
    // afterwards.
    if (!rt::parseNumber(text, v) || !std::isfinite(v))
      return badArg(err, "\"" + text + "\" is not " + what);
    out = v;
    return true;
  }
  bool seconds(const std::string& text, double& out, std::string& err) {
    if (!number(text, out, err, "a number of seconds")) return false;
    if (out < 0) return badArg(err, "a duration cannot be negative: " + text);
    return true;
  }
  bool count(const std::string& text, long long& out, std::string& err) {
    long long v = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that does not fit, so "3x" would pass as 3 without
    // the test of `stop`. A number too large for long long comes back as an error code.
    auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || stop != end)
      return badArg(err, "\"" + text + "\" is not a whole number");
    if (v < 0) return badArg(err, "a count cannot be negative: " + text);
    out = v;
    return true;
  }
  bool flag(const std::string& text, bool& out, std::string& err) {
    if (text != "true" && text != "false")
      return badArg(err, "expected true or false, not " + text);
    out = text == "true";
    return true;
  }
  bool value(const std::string& text, Value& out, std::string& err) {
    // err is both the target and the message. badArg() takes the message by value, so the copy is
    // made before err is overwritten.
    if (!parseValue(text, out, err)) return badArg(err, err);
    return true;
  }

  // ---- Commands, one function each; the table below gives their names and usage ----
  using Args = std::vector<std::string>;

  bool cmdScene(const Args& a, std::string& err) {
    if (!engine.loadSceneNow(a[1])) return fail(err, "scene \"" + a[1] + "\" did not load");
    return true;
  }
  bool cmdSceneFile(const Args& a, std::string& err) {
    // The path is relative to the scenario's own folder when it was started from a file; an
    // absolute path replaces the base.
    if (!engine.loadSceneFile(base / a[1]))
      return fail(err, "scene file " + a[1] + " did not load");
    return true;
  }
  bool cmdLoad(const Args& a, std::string&) {
    // Nothing is returned to check here, so the line passes whatever comes of the request. A later
    // expect-scene can tell whether the scene arrived.
    engine.loadScene(a[1]);
    return true;
  }
  bool cmdFrames(const Args& a, std::string& err) {
    long long n = 0;
    if (!count(a[1], n, err)) return false;
    // Counts its own calls instead of seconds, which keeps the number exact for any step. For n =
    // 2 the counter is 0 and 1 for two frames, and at 2 the wait is over; n = 0 plays none.
    wait = Wait{[n, played = 0LL](double) mutable { return played++ >= n; }};
    return true;
  }
  bool cmdStep(const Args& a, std::string& err) {
    double s = 0;
    if (!number(a[1], s, err, "a number of seconds")) return false;
    if (!(s > 0 && s <= 1)) return badArg(err, "a frame step is between 0 and 1 s");
    // Set on the runner, not on this Impl, so it applies to the frames of later scenarios too
    // until something changes it.
    self.frameStep = s;
    return true;
  }
  bool cmdWait(const Args& a, std::string& err) {
    double s = 0;
    if (!seconds(a[1], s, err)) return false;
    // The slack absorbs rounding in the summed steps. Ten steps of 0.1 add up to
    // 0.9999999999999999, and without it `wait 1` would play an eleventh frame.
    wait = Wait{[s](double played) { return !(played + 1e-9 < s); }};
    return true;
  }
  bool cmdWaitGame(const Args& a, std::string& err) {
    double s = 0;
    if (!seconds(a[1], s, err)) return false;
    // The target is fixed when the line starts. The limit of 600 counts seconds of frames played,
    // so a time scale of 0, where the target never comes, ends in a failure instead of running on.
    double target = Time::time() + s;
    return runUntil([target] { return Time::time() + 1e-7 >= target; }, 600, "game time");
  }
  bool cmdUntil(const Args& a, std::string& err) {
    double within = 60;
    Args args = a;
    // Cuts the optional tail off, so the rest has the form `expect` takes: `until Car shown true
    // within 5` is six words and leaves four.
    if (args.size() >= 3 && args[args.size() - 2] == "within") {
      if (!number(args.back(), within, err, "a number of seconds")) return false;
      if (!(within > 0)) return badArg(err, "within takes a positive number of seconds");
      args.resize(args.size() - 2);
    }
    // Checked once before any frame, so a malformed condition fails the line at once instead of
    // passing for a minute as "did not happen".
    if (!checkExpectArgs(args, err)) return false;
    // The condition's words live with the wait, after this call has returned.
    auto lastErr = std::make_shared<std::string>();
    return runUntil(
        [this, args, lastErr] {
          bool holds = false;
          lastErr->clear();
          // An evaluation error counts as "not yet", since the object may only appear in a later
          // frame. Its text still reaches the transcript if the limit passes.
          if (!evalExpect(args, 1, holds, *lastErr)) return false;
          return holds;
        },
        within, "the condition", [lastErr] { return *lastErr; });
  }
  bool cmdTap(const Args& a, std::string& err) {
    GameObject* o = object(a[1], err);
    if (!o) return false;
    auto* b = o->getComponent<Button>();
    if (!b) return fail(err, "\"" + a[1] + "\" is not a button");
    // A tap that the button refuses fails the line, so a scenario cannot go on as if it had
    // worked. The reason is read from the button's state after the attempt.
    if (!b->click())
      return fail(err, "tapping \"" + a[1] + "\" did nothing (" +
                           (b->isActiveAndEnabled() ? "not interactable" : "hidden") + ")");
    return true;
  }
  bool pressArea(const Args& a, bool down, std::string& err) {
    GameObject* o = object(a[1], err);
    if (!o) return false;
    auto* p = o->getComponent<PressArea>();
    if (!p) return fail(err, "\"" + a[1] + "\" is not a press-and-hold area");
    down ? p->press() : p->releasePress();
    return true;
  }
  bool cmdPress(const Args& a, std::string& err) { return pressArea(a, true, err); }
  bool cmdRelease(const Args& a, std::string& err) { return pressArea(a, false, err); }
  bool cmdHold(const Args& a, std::string&) {
    Input::setHeld(a[1], true);
    return true;
  }
  bool cmdLetGo(const Args& a, std::string&) {
    Input::setHeld(a[1], false);
    return true;
  }
  bool cmdAxis(const Args& a, std::string& err) {
    double v = 0;
    if (!number(a[2], v, err, "a number")) return false;
    if (v < -1 || v > 1) return badArg(err, "an axis goes from -1 to 1, not " + a[2]);
    Input::setAxis(a[1], static_cast<float>(v));
    return true;
  }
  bool cmdType(const Args& a, std::string& err) {
    GameObject* o = object(a[1], err);
    if (!o) return false;
    auto* t = o->getComponent<TextInput>();
    if (!t) return fail(err, "\"" + a[1] + "\" is not a text input");
    Value v;
    if (!value(a[2], v, err)) return false;
    // A quoted string is submitted without its quotes. A word such as 42 parses as a number and is
    // submitted as its text form.
    t->submit(v.isString() ? v.asString() : v.toString());
    return true;
  }
  bool cmdSlide(const Args& a, std::string& err) {
    double v = 0;
    if (!number(a[2], v, err, "a number")) return false;
    GameObject* o = object(a[1], err);
    if (!o) return false;
    auto* s = o->getComponent<Slider>();
    if (!s) return fail(err, "\"" + a[1] + "\" is not a slider");
    s->setValue(static_cast<float>(v));
    return true;
  }
  bool showHide(const Args& a, bool shown, std::string& err) {
    GameObject* o = object(a[1], err);
    if (!o) return false;
    o->setActive(shown);
    return true;
  }
  bool cmdShow(const Args& a, std::string& err) { return showHide(a, true, err); }
  bool cmdHide(const Args& a, std::string& err) { return showHide(a, false, err); }
  bool cmdSetPref(const Args& a, std::string& err) {
    if (!prefKind(a[1], err)) return false;
    Value v;
    if (!value(a[3], v, err)) return false;
    if (a[1] == "int") {
      if (!v.isInt()) return badArg(err, "not an integer: " + a[3]);
      // The range is tested on the wide integer, before the cast to int would change the value.
      if (v.asInt() < std::numeric_limits<int32_t>::min() ||
          v.asInt() > std::numeric_limits<int32_t>::max())
        return badArg(err, "an int preference is 32 bits: " + a[3] + " is out of range");
      Prefs::setInt(a[2], static_cast<int>(v.asInt()));
    } else if (a[1] == "float") {
      if (!v.isNumber()) return badArg(err, "not a number: " + a[3]);
      // 1e39 is a fine double but lies beyond the largest float, about 3.4e38. Mere loss of
      // precision is accepted.
      if (std::fabs(v.asNumber()) > std::numeric_limits<float>::max())
        return badArg(err, "a float preference cannot hold " + a[3]);
      Prefs::setFloat(a[2], static_cast<float>(v.asNumber()));
    } else {
      Prefs::setString(a[2], v.isString() ? v.asString() : v.toString());
    }
    return true;
  }
  bool cmdDeletePref(const Args& a, std::string&) {
    Prefs::deleteKey(a[1]);
    return true;
  }
  bool cmdExpectPref(const Args& a, std::string& err) {
    if (!prefKind(a[1], err)) return false;
    Value want, got;
    if (!value(a[3], want, err)) return false;
    // Asked first, so that a key that was never stored fails as missing instead of being compared
    // with whatever the getter returns.
    if (!Prefs::hasKey(a[2])) return fail(err, "no preference \"" + a[2] + "\"");
    if (a[1] == "int")
      got = Value(Prefs::getInt(a[2]));
    else if (a[1] == "float")
      got = Value(Prefs::getFloat(a[2]));
    else
      got = Value(Prefs::getString(a[2]));
    note["value"] = toJson(got);
    if (!got.looselyEquals(want))
      return fail(err, "preference \"" + a[2] + "\" is " + got.toString() + ", expected " +
                           want.toString());
    return true;
  }
  bool cmdExpectNoPref(const Args& a, std::string& err) {
    if (Prefs::hasKey(a[1])) return fail(err, "preference \"" + a[1] + "\" exists");
    return true;
  }
  bool cmdSet(const Args& a, std::string& err) {
    Value v;
    if (!value(a[3], v, err)) return false;
    GameObject* o = object(a[1], err);
    Component* comp = nullptr;
    std::string name;
    // The order matters: member() uses the object, so a failed lookup must stop here, with err
    // already set by object().
    if (!o || !member(o, a[2], comp, name, err)) return false;
    if (name == "enabled") {
      if (!v.isBool()) return badArg(err, "enabled takes true or false");
      comp->setEnabled(v.asBool());
      return true;
    }
    const FieldInfo* f = comp->type().field(name);
    if (!f) return fail(err, comp->type().name + " has no field " + name);
    DecodeContext ctx;
    // Lets the decoder turn object names inside the value into objects by the same rules as the
    // commands, @Class included.
    ctx.resolveObject = [this](std::string_view p) { return findForScenario(engine, p); };
    if (!f->set(static_cast<void*>(comp), v, ctx)) return fail(err, name + ": " + ctx.error);
    return true;
  }
  bool cmdExpect(const Args& a, std::string& err) {
    if (!checkExpectArgs(a, err)) return false;
    bool holds = false;
    // If this returns true but `holds` is false, err has been filled with the actual and expected
    // values, so the line fails with a full text.
    if (!evalExpect(a, 1, holds, err)) return false;
    return holds;
  }
  bool cmdCall(const Args& a, std::string& err) {
    Value arg;
    // Without a value the operation gets a default-constructed Value.
    if (a.size() > 3 && !value(a[3], arg, err)) return false;
    GameObject* o = object(a[1], err);
    Component* comp = nullptr;
    std::string name;
    if (!o || !member(o, a[2], comp, name, err)) return false;
    const OpInfo* op = comp->type().op(name);
    if (op) {
      // An operation that takes an object cannot use a path, so the string is looked up here and
      // passed on as a handle. A path that finds nothing fails the line before the operation runs.
      if (a.size() > 3 && op->arg == ArgKind::Object && arg.isString()) {
        GameObject* ref = findForScenario(engine, arg.asString());
        if (!ref) return fail(err, "no object \"" + arg.asString() + "\"");
        arg = Value(Handle<GameObject>(ref));
      }
      op->call(*comp, arg);
      return true;
    }
    // Operations are tried first, so a routine of the same name would be reached only if there
    // were no such operation.
    if (comp->type().routine(name)) {
      if (a.size() > 3) return badArg(err, "a routine takes no value");
      comp->startRoutine(name);
      return true;
    }
    return fail(err, comp->type().name + " has no operation " + name);
  }
  bool cmdTimescale(const Args& a, std::string& err) {
    double v = 0;
    if (!number(a[1], v, err, "a number")) return false;
    if (v < 0) return badArg(err, "a time scale cannot be negative: " + a[1]);
    Time::setTimeScale(static_cast<float>(v));
    return true;
  }
  bool cmdExpectTimescale(const Args& a, std::string& err) {
    double want = 0;
    if (!number(a[1], want, err, "a number")) return false;
    note["value"] = Time::timeScale();
    // The scale is a float and the wanted number a double: 0.1f is about 0.1000000015, so an exact
    // test would fail for 0.1.
    if (std::fabs(Time::timeScale() - want) > 1e-4)
      return fail(err, "time scale is " + std::to_string(Time::timeScale()) + ", expected " + a[1]);
    return true;
  }
  bool cmdExpectScene(const Args& a, std::string& err) {
    note["value"] = engine.activeScene();
    if (engine.activeScene() != a[1])
      return fail(err, "the scene is \"" + engine.activeScene() + "\", expected \"" + a[1] + "\"");
    return true;
  }
  bool logLines(const Args& a, bool wanted, std::string& err) {
    if (a[1] != "error" && a[1] != "debug") return badArg(err, "a log level is error or debug");
    const LogLevel level = a[1] == "error" ? LogLevel::Error : LogLevel::Debug;
    // -1 stands for "no count given"; count() refuses negative numbers, so the two cannot be
    // confused. Without a count, `wanted` decides between at least one line and none.
    long long want = -1;
    if (a.size() > 3 && !count(a[3], want, err)) return false;
    Value v;
    if (!value(a[2], v, err)) return false;
    std::string text = v.isString() ? v.asString() : v.toString();
    size_t n = logs.count(text, level);
    note["value"] = n;
    // With a count the match must be exact, so `expect-log error TEXT 0` passes only when no such
    // line was logged.
    if (want >= 0) {
      if (n != static_cast<size_t>(want))
        return fail(
            err, std::to_string(n) + " " + a[1] + " lines with \"" + text + "\", expected " + a[3]);
      return true;
    }
    if (wanted && n == 0) return fail(err, "no " + a[1] + " line with \"" + text + "\"");
    if (!wanted && n > 0) return fail(err, "a " + a[1] + " line with \"" + text + "\"");
    return true;
  }
  bool cmdExpectLog(const Args& a, std::string& err) { return logLines(a, true, err); }
  bool cmdExpectNoLog(const Args& a, std::string& err) { return logLines(a, false, err); }
  bool cmdClearLog(const Args&, std::string&) {
    logs.clear();
    return true;
  }
  bool cmdExpectAudio(const Args& a, std::string& err) {
    AudioEvent::Kind kind;
    if (a[1] == "play")
      kind = AudioEvent::Kind::Play;
    else if (a[1] == "oneshot")
      kind = AudioEvent::Kind::OneShot;
    else if (a[1] == "pause")
      kind = AudioEvent::Kind::Pause;
    else if (a[1] == "stop")
      kind = AudioEvent::Kind::Stop;
    else
      return badArg(err, "an audio event is play, oneshot, pause or stop");
    long long want = -1;
    if (a.size() > 3 && !count(a[3], want, err)) return false;
    size_t n = 0;
    auto& ev = AudioLog::events();
    // The clip name must match exactly. In AudioLog::count(), by contrast, an empty name matches
    // every clip.
    for (size_t i = std::min(audioStart, ev.size()); i < ev.size(); ++i)
      if (ev[i].kind == kind && ev[i].clip == a[2]) ++n;
    note["value"] = n;
    if (want >= 0) {
      if (n != static_cast<size_t>(want))
        return fail(err,
                    a[2] + ": " + std::to_string(n) + " " + a[1] + " events, expected " + a[3]);
    } else if (n == 0) {
      return fail(err, "no " + a[1] + " of " + a[2]);
    }
    return true;
  }
  bool cmdPrint(const Args& a, std::string& err) {
    GameObject* o = object(a[1], err);
    if (!o) return false;
    Value v;
    // The value goes into the transcript without being judged; the line fails only if it cannot be
    // read.
    if (!readField(o, a.size() > 2 ? a[2] : "live", v, err)) return false;
    note["value"] = toJson(v);
    return true;
  }
  bool cmdAppPause(const Args& a, std::string& err) {
    bool paused = false;
    if (!flag(a[1], paused, err)) return false;
    engine.setAppPaused(paused);
    return true;
  }
  // Has nothing to do: finishLine() copies the words of the line into the entry.
  bool cmdEcho(const Args&, std::string&) { return true; }
  bool cmdPace(const Args& a, std::string& err) {
    if (a[1] != "realtime" && a[1] != "fast")
      return badArg(err, "a pace is realtime or fast, not " + a[1]);
    // Only a flag for whoever drives step(); the frames played here are not slowed down by it.
    self.realtime = a[1] == "realtime";
    return true;
  }
  // A window adds its own `screenshot`; without one the same scenario plays on and says so.
  bool cmdScreenshot(const Args& a, std::string&) {
    Log::debug("screenshot " + a[1] + ": no window, so no picture");
    return true;
  }

  // `expect` and `until` take PATH MEMBER VALUE or PATH MEMBER OP VALUE: a fourth word that is
  // no comparison would otherwise be dropped without a word.
  bool checkExpectArgs(const Args& a, std::string& err) {
    // The size includes the command word: four words without an operator, five with one. The
    // table's own count cannot catch a stray word in `until`, whose maximum of six leaves room for
    // the `within` part.
    if (a.size() < 4 || a.size() > 5)
      return badArg(err, "takes 3 or 4 arguments, got " + std::to_string(a.size() - 1));
    if (a.size() == 5 && !isComparison(a[3]))
      return badArg(err, "\"" + a[3] + "\" is no comparison (==, !=, <, <=, >, >=)");
    Value want;
    // Parsed only to report a bad value early; evalExpect() parses it again for the comparison.
    return value(a.back(), want, err);
  }
  static bool isComparison(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
  }

  // One built-in command. The argument counts leave out the command word itself.
  struct Entry {
    const char* name;
    const char* usage;
    int minArgs, maxArgs;  // maxArgs -1: any number
    bool (Impl::*run)(const Args&, std::string&);
  };
  // Static, so that commands() can list the built-ins without a scenario being played.
  static const std::vector<Entry>& table() {
    static const std::vector<Entry> entries = {
        {"scene", "scene NAME", 1, 1, &Impl::cmdScene},
        {"scene-file", "scene-file PATH", 1, 1, &Impl::cmdSceneFile},
        {"load", "load NAME", 1, 1, &Impl::cmdLoad},
        {"frames", "frames N", 1, 1, &Impl::cmdFrames},
        {"step", "step SECONDS", 1, 1, &Impl::cmdStep},
        {"wait", "wait SECONDS", 1, 1, &Impl::cmdWait},
        {"wait-game", "wait-game SECONDS", 1, 1, &Impl::cmdWaitGame},
        {"until", "until PATH MEMBER [OP] VALUE [within S]", 3, 6, &Impl::cmdUntil},
        {"tap", "tap PATH", 1, 1, &Impl::cmdTap},
        {"press", "press PATH", 1, 1, &Impl::cmdPress},
        {"release", "release PATH", 1, 1, &Impl::cmdRelease},
        {"hold", "hold NAME", 1, 1, &Impl::cmdHold},
        {"let-go", "let-go NAME", 1, 1, &Impl::cmdLetGo},
        {"axis", "axis NAME VALUE", 2, 2, &Impl::cmdAxis},
        {"type", "type PATH VALUE", 2, 2, &Impl::cmdType},
        {"slide", "slide PATH VALUE", 2, 2, &Impl::cmdSlide},
        {"show", "show PATH", 1, 1, &Impl::cmdShow},
        {"hide", "hide PATH", 1, 1, &Impl::cmdHide},
        {"set", "set PATH Class.field VALUE", 3, 3, &Impl::cmdSet},
        {"call", "call PATH Class.operation [VALUE]", 2, 3, &Impl::cmdCall},
        {"expect", "expect PATH MEMBER [OP] VALUE", 3, 4, &Impl::cmdExpect},
        {"print", "print PATH [MEMBER]", 1, 2, &Impl::cmdPrint},
        {"set-pref", "set-pref int|float|string KEY VALUE", 3, 3, &Impl::cmdSetPref},
        {"delete-pref", "delete-pref KEY", 1, 1, &Impl::cmdDeletePref},
        {"expect-pref", "expect-pref int|float|string KEY VALUE", 3, 3, &Impl::cmdExpectPref},
        {"expect-no-pref", "expect-no-pref KEY", 1, 1, &Impl::cmdExpectNoPref},
        {"timescale", "timescale VALUE", 1, 1, &Impl::cmdTimescale},
        {"expect-timescale", "expect-timescale VALUE", 1, 1, &Impl::cmdExpectTimescale},
        {"expect-scene", "expect-scene NAME", 1, 1, &Impl::cmdExpectScene},
        {"expect-log", "expect-log error|debug TEXT [COUNT]", 2, 3, &Impl::cmdExpectLog},
        {"expect-no-log", "expect-no-log error|debug TEXT", 2, 2, &Impl::cmdExpectNoLog},
        {"clear-log", "clear-log", 0, 0, &Impl::cmdClearLog},
        {"expect-audio", "expect-audio play|oneshot|pause|stop CLIP [COUNT]", 2, 3,
         &Impl::cmdExpectAudio},
        {"app-pause", "app-pause true|false", 1, 1, &Impl::cmdAppPause},
        {"echo", "echo ...", 0, -1, &Impl::cmdEcho},
        {"pace", "pace realtime|fast", 1, 1, &Impl::cmdPace},
        {"screenshot", "screenshot FILE", 1, 1, &Impl::cmdScreenshot},
    };
    return entries;
  }

  static std::string withUsage(const std::string& why, const std::string& usage) {
    return usage.empty() ? why : why + " (usage: " + usage + ")";
  }
  static bool countFits(size_t args, int minArgs, int maxArgs) {
    // The word count is cast to int because maxArgs can be -1; in an unsigned comparison that
    // would become a huge number.
    return static_cast<int>(args) >= minArgs && (maxArgs < 0 || static_cast<int>(args) <= maxArgs);
  }
  static std::string countError(size_t args, int minArgs, int maxArgs) {
    // Limits of 1 and 1 read "takes 1 argument", 2 and 3 read "takes 2 to 3 arguments".
    std::string want = maxArgs < 0 ? "at least " + std::to_string(minArgs)
                       : minArgs == maxArgs
                           ? std::to_string(minArgs)
                           : std::to_string(minArgs) + " to " + std::to_string(maxArgs);
    return "takes " + want + " argument" + (want == "1" ? "" : "s") + ", got " +
           std::to_string(args);
  }

  bool exec(const Args& a, std::string& err) {
    const std::string& c = a[0];
    const size_t given = a.size() - 1;
    // The flag lives as long as the scenario, so a bad argument in one command must not add the
    // usage to the failure of another.
    badArgs = false;
    // Commands a front end or a test added come first: a window's screenshot replaces ours.
    for (auto& extra : self.extra_) {
      if (extra.info.name != c) continue;
      if (!countFits(given, extra.info.minArgs, extra.info.maxArgs))
        return fail(err, withUsage(countError(given, extra.info.minArgs, extra.info.maxArgs),
                                   extra.info.usage));
      // An added command's own error is passed on as it is; the usage is appended only when the
      // number of words is wrong.
      return extra.run(a, err);
    }
    for (const Entry& entry : table()) {
      if (entry.name != c) continue;
      if (!countFits(given, entry.minArgs, entry.maxArgs))
        return fail(err, withUsage(countError(given, entry.minArgs, entry.maxArgs), entry.usage));
      const bool ok = (this->*entry.run)(a, err);
      // A failed check, such as a wrong value in `expect`, keeps its plain text; the usage helps
      // only when the line itself was written wrongly.
      if (!ok && badArgs) err = withUsage(err, entry.usage);
      return ok;
    }
    return fail(err, "unknown command \"" + c + "\"");
  }
};

ScenarioRunner::ScenarioRunner(Engine& engine, std::ostream& transcript)
    : engine_(engine), out_(transcript) {}

void ScenarioRunner::addCommand(std::string name, Command command) {
  // Takes any number of words and has no usage text, so withUsage() leaves its errors unchanged.
  addCommand({std::move(name), "", 0, -1}, std::move(command));
}

void ScenarioRunner::addCommand(CommandInfo info, Command command) {
  extra_.push_back({std::move(info), std::move(command)});
}

std::vector<ScenarioRunner::CommandInfo> ScenarioRunner::commands() const {
  std::vector<CommandInfo> out;
  for (auto& extra : extra_) out.push_back(extra.info);
  for (auto& entry : Impl::table()) {
    bool replaced = false;
    // Follows the precedence in exec(): a built-in whose name was added again can no longer be
    // reached, so it is left out and the added one is listed.
    for (auto& extra : extra_) replaced = replaced || extra.info.name == entry.name;
    if (!replaced) out.push_back({entry.name, entry.usage, entry.minArgs, entry.maxArgs});
  }
  return out;
}

// Defaulted here, after Impl, so that the type is complete where the members are destroyed.
ScenarioRunner::~ScenarioRunner() = default;

bool ScenarioRunner::beginFile(const std::filesystem::path& file) {
  // Ends a scenario still in progress even if the new file is then refused, so step() cannot go on
  // with the old one.
  play_.reset();
  auto refuse = [&](const std::string& why) {
    result_ = {false, 0, file.string() + ": " + why};
    out_ << dumpLine(nlohmann::json{{"ok", false}, {"error", result_.error}}) << "\n";
    return false;
  };
  // Only a regular file: a device such as /dev/zero or a pipe would be read for ever.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return refuse("cannot be read (no such file)");
  if (!std::filesystem::is_regular_file(status)) return refuse("is not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return refuse("cannot be read");
  // One byte more than the limit is asked for: a file of exactly the limit fills all but the last
  // byte and passes, while a longer one fills the buffer and is refused without being read
  // further.
  std::string text(kMaxScenarioBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxScenarioBytes)
    return refuse("is larger than " + std::to_string(kMaxScenarioBytes >> 20) + " MiB");
  // Reaching the end of the file early sets the stream's fail and end flags, which is the normal
  // case here; only the bad flag means that reading broke.
  if (in.bad()) return refuse("cannot be read");
  beginText(text, file.string(), file.parent_path());
  return true;
}

void ScenarioRunner::beginText(std::string_view text, std::string label,
                               const std::filesystem::path& baseDir) {
  play_.reset();
  // The old Impl is destroyed before this one is built. With this call alone both would exist for
  // a moment, each with its own log capture. The audio count is taken now, so earlier sounds are
  // left out.
  play_.reset(new Impl{*this, engine_, out_, baseDir, {}, AudioLog::events().size(), 0, {}, {}});
  play_->lines.str(std::string(text));
  play_->label = std::move(label);
  result_ = {};
}

// True means that a frame was played and there may be more to do; false means that the scenario is
// over and the result can be read. Calling it again after the end changes nothing.
bool ScenarioRunner::step() {
  if (!play_) return false;
  if (play_->advance()) return true;
  // The result lives inside Impl, so it must be copied out before the reset.
  result_ = play_->result;
  play_.reset();
  return false;
}

ScenarioResult ScenarioRunner::runFile(const std::filesystem::path& file) {
  // A refused file skips the loop, and the result is then the one beginFile() stored.
  if (beginFile(file))
    while (step()) {
    }
  return result_;
}

ScenarioResult ScenarioRunner::runText(std::string_view text, std::string label,
                                       const std::filesystem::path& baseDir) {
  // Replaces a scenario still in progress, then plays the new one to its end before returning.
  beginText(text, std::move(label), baseDir);
  while (step()) {
  }
  return result_;
}

}  // namespace rt
