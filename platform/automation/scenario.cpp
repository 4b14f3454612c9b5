#include "platform/automation/scenario.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/scene_data.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

namespace rt {

namespace {

// Splits a line into words; quoted strings and bracketed JSON stay whole.
std::vector<std::string> tokenize(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size() || line[i] == '#') break;
    size_t start = i;
    int depth = 0;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      char c = line[i];
      if (quoted) {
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

bool parseValue(const std::string& text, Value& out, std::string& error) {
  std::string jsonError;
  if (parseJsonValue(text, out, jsonError)) return true;
  // A bare word reads as a string, so `expect-scene T1_L0` needs no quotes.
  if (!text.empty() && text.front() != '"' && text.front() != '[' && text.front() != '{') {
    out = Value(text);
    return true;
  }
  error = "not a value: " + text;
  return false;
}

nlohmann::json toJson(const Value& v) {
  return nlohmann::json::parse(v.toString(), nullptr, false);
}

Component* componentByClass(GameObject* o, std::string_view cls) {
  for (auto& c : o->components())
    for (const TypeInfo* t = &c->type(); t; t = t->base)
      if (t->name == cls) return c.get();
  return nullptr;
}

}  // namespace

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

struct ScenarioRunner::Impl {
  ScenarioRunner& self;
  Engine& engine;
  std::ostream& out;
  std::filesystem::path base;
  LogCapture logs;
  size_t audioStart = AudioLog::events().size();
  int line = 0;
  std::string command;
  nlohmann::json note;  // extra members for this line's transcript entry

  bool fail(std::string& err, std::string why) {
    err = std::move(why);
    return false;
  }

  void frame() {
    engine.runFrame(self.frameStep);
    if (self.afterFrame) self.afterFrame();
  }

  bool needArgs(const std::vector<std::string>& a, size_t n, const char* usage, std::string& err) {
    if (a.size() - 1 >= n) return true;
    return fail(err, std::string("usage: ") + usage);
  }

  GameObject* object(const std::string& path, std::string& err) {
    GameObject* o = findForScenario(engine, path);
    if (!o) fail(err, "no object \"" + path + "\"");
    return o;
  }

  // "Class.member" on an object.
  bool member(GameObject* o, const std::string& what, Component*& comp, std::string& name,
              std::string& err) {
    size_t dot = what.find('.');
    if (dot == std::string::npos) return fail(err, "expected Class.member, got " + what);
    std::string cls = what.substr(0, dot);
    name = what.substr(dot + 1);
    comp = componentByClass(o, cls);
    if (!comp) return fail(err, "\"" + o->path() + "\" has no script " + cls);
    return true;
  }

  bool readField(GameObject* o, const std::string& what, Value& out, std::string& err) {
    if (what.find('.') == std::string::npos) return objectProperty(o, what, out, err);
    if (what.rfind("position.", 0) == 0 || what.rfind("rotation.", 0) == 0) {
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
    if (a.size() < from + 3) return fail(err, "usage: expect PATH Class.field [OP] VALUE");
    std::string path = a[from], what = a[from + 1];
    std::string op = "==";
    std::string valueText = a[from + 2];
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
    std::string cmpErr;
    holds = compare(got, op, want, cmpErr);
    if (!cmpErr.empty()) return fail(err, cmpErr);
    note["value"] = toJson(got);
    if (!holds)
      err =
          path + " " + what + " is " + got.toString() + ", expected " + op + " " + want.toString();
    return true;
  }

  bool runUntil(std::function<bool()> cond, double maxRealSeconds, std::string& err,
                const std::string& what) {
    double t = 0;
    while (!cond()) {
      if (t >= maxRealSeconds)
        return fail(err, what + " did not happen within " + std::to_string(maxRealSeconds) + " s");
      frame();
      t += self.frameStep;
    }
    return true;
  }

  bool prefKind(const std::string& kind, std::string& err) {
    if (kind == "int" || kind == "float" || kind == "string") return true;
    return fail(err, "a preference kind is int, float or string, not " + kind);
  }

  bool exec(const std::vector<std::string>& a, std::string& err) {
    const std::string& c = a[0];
    if (c == "scene") {
      if (!needArgs(a, 1, "scene NAME", err)) return false;
      if (!engine.loadSceneNow(a[1])) return fail(err, "scene \"" + a[1] + "\" did not load");
      return true;
    }
    if (c == "scene-file") {
      if (!needArgs(a, 1, "scene-file PATH", err)) return false;
      if (!engine.loadSceneFile(base / a[1]))
        return fail(err, "scene file " + a[1] + " did not load");
      return true;
    }
    if (c == "load") {
      if (!needArgs(a, 1, "load NAME", err)) return false;
      engine.loadScene(a[1]);
      return true;
    }
    if (c == "frames") {
      if (!needArgs(a, 1, "frames N", err)) return false;
      int n = std::atoi(a[1].c_str());
      for (int i = 0; i < n; ++i) frame();
      return true;
    }
    if (c == "step") {
      if (!needArgs(a, 1, "step SECONDS", err)) return false;
      double s = std::atof(a[1].c_str());
      if (!(s > 0 && s <= 1)) return fail(err, "a frame step is between 0 and 1 s");
      self.frameStep = s;
      return true;
    }
    if (c == "wait") {
      if (!needArgs(a, 1, "wait SECONDS", err)) return false;
      double s = std::atof(a[1].c_str());
      double t = 0;
      while (t + 1e-9 < s) {
        frame();
        t += self.frameStep;
      }
      return true;
    }
    if (c == "wait-game") {
      if (!needArgs(a, 1, "wait-game SECONDS", err)) return false;
      double target = Time::time() + std::atof(a[1].c_str());
      return runUntil([&] { return Time::time() + 1e-7 >= target; }, 600, err, "game time");
    }
    if (c == "until") {
      double within = 60;
      std::vector<std::string> args = a;
      if (args.size() >= 3 && args[args.size() - 2] == "within") {
        within = std::atof(args.back().c_str());
        args.resize(args.size() - 2);
      }
      std::string lastErr;
      bool ok = runUntil(
          [&] {
            bool holds = false;
            lastErr.clear();
            if (!evalExpect(args, 1, holds, lastErr)) return false;
            return holds;
          },
          within, err, "the condition");
      if (!ok && !lastErr.empty()) err += ": " + lastErr;
      return ok;
    }
    if (c == "tap") {
      if (!needArgs(a, 1, "tap PATH", err)) return false;
      GameObject* o = object(a[1], err);
      if (!o) return false;
      auto* b = o->getComponent<Button>();
      if (!b) return fail(err, "\"" + a[1] + "\" is not a button");
      if (!b->click())
        return fail(err, "tapping \"" + a[1] + "\" did nothing (" +
                             (b->isActiveAndEnabled() ? "not interactable" : "hidden") + ")");
      return true;
    }
    if (c == "press" || c == "release") {
      if (!needArgs(a, 1, "press PATH", err)) return false;
      GameObject* o = object(a[1], err);
      if (!o) return false;
      auto* p = o->getComponent<PressArea>();
      if (!p) return fail(err, "\"" + a[1] + "\" is not a press-and-hold area");
      if (c == "press")
        p->press();
      else
        p->releasePress();
      return true;
    }
    if (c == "hold" || c == "let-go") {
      if (!needArgs(a, 1, "hold BUTTON", err)) return false;
      Input::setHeld(a[1], c == "hold");
      return true;
    }
    if (c == "axis") {
      if (!needArgs(a, 2, "axis NAME VALUE", err)) return false;
      Input::setAxis(a[1], static_cast<float>(std::atof(a[2].c_str())));
      return true;
    }
    if (c == "type") {
      if (!needArgs(a, 2, "type PATH \"text\"", err)) return false;
      GameObject* o = object(a[1], err);
      if (!o) return false;
      auto* t = o->getComponent<TextInput>();
      Value v;
      if (!t) return fail(err, "\"" + a[1] + "\" is not a text input");
      if (!parseValue(a[2], v, err)) return false;
      t->submit(v.isString() ? v.asString() : v.toString());
      return true;
    }
    if (c == "slide") {
      if (!needArgs(a, 2, "slide PATH VALUE", err)) return false;
      GameObject* o = object(a[1], err);
      if (!o) return false;
      auto* s = o->getComponent<Slider>();
      if (!s) return fail(err, "\"" + a[1] + "\" is not a slider");
      s->setValue(static_cast<float>(std::atof(a[2].c_str())));
      return true;
    }
    if (c == "show" || c == "hide") {
      if (!needArgs(a, 1, "show PATH", err)) return false;
      GameObject* o = object(a[1], err);
      if (!o) return false;
      o->setActive(c == "show");
      return true;
    }
    if (c == "set-pref") {
      if (!needArgs(a, 3, "set-pref int|float|string KEY VALUE", err) || !prefKind(a[1], err))
        return false;
      Value v;
      if (!parseValue(a[3], v, err)) return false;
      if (a[1] == "int") {
        if (!v.isInt()) return fail(err, "not an integer: " + a[3]);
        Prefs::setInt(a[2], static_cast<int>(v.asInt()));
      } else if (a[1] == "float") {
        if (!v.isNumber()) return fail(err, "not a number: " + a[3]);
        Prefs::setFloat(a[2], static_cast<float>(v.asNumber()));
      } else {
        Prefs::setString(a[2], v.isString() ? v.asString() : v.toString());
      }
      return true;
    }
    if (c == "delete-pref") {
      if (!needArgs(a, 1, "delete-pref KEY", err)) return false;
      Prefs::deleteKey(a[1]);
      return true;
    }
    if (c == "expect-pref") {
      if (!needArgs(a, 3, "expect-pref int|float|string KEY VALUE", err) || !prefKind(a[1], err))
        return false;
      Value want, got;
      if (!parseValue(a[3], want, err)) return false;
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
    if (c == "expect-no-pref") {
      if (!needArgs(a, 1, "expect-no-pref KEY", err)) return false;
      if (Prefs::hasKey(a[1])) return fail(err, "preference \"" + a[1] + "\" exists");
      return true;
    }
    if (c == "set") {
      if (!needArgs(a, 3, "set PATH Class.field VALUE", err)) return false;
      GameObject* o = object(a[1], err);
      Component* comp = nullptr;
      std::string name;
      if (!o || !member(o, a[2], comp, name, err)) return false;
      Value v;
      if (!parseValue(a[3], v, err)) return false;
      if (name == "enabled") {
        if (!v.isBool()) return fail(err, "enabled takes true or false");
        comp->setEnabled(v.asBool());
        return true;
      }
      const FieldInfo* f = comp->type().field(name);
      if (!f) return fail(err, comp->type().name + " has no field " + name);
      DecodeContext ctx;
      ctx.resolveObject = [this](std::string_view p) { return findForScenario(engine, p); };
      if (!f->set(static_cast<void*>(comp), v, ctx)) return fail(err, name + ": " + ctx.error);
      return true;
    }
    if (c == "expect") {
      bool holds = false;
      if (!evalExpect(a, 1, holds, err)) return false;
      return holds;
    }
    if (c == "call") {
      if (!needArgs(a, 2, "call PATH Class.operation [VALUE]", err)) return false;
      GameObject* o = object(a[1], err);
      Component* comp = nullptr;
      std::string name;
      if (!o || !member(o, a[2], comp, name, err)) return false;
      const OpInfo* op = comp->type().op(name);
      if (op) {
        Value arg;
        if (a.size() > 3) {
          if (!parseValue(a[3], arg, err)) return false;
          if (op->arg == ArgKind::Object && arg.isString()) {
            GameObject* ref = findForScenario(engine, arg.asString());
            if (!ref) return fail(err, "no object \"" + arg.asString() + "\"");
            arg = Value(Handle<GameObject>(ref));
          }
        }
        op->call(*comp, arg);
        return true;
      }
      if (comp->type().routine(name)) {
        comp->startRoutine(name);
        return true;
      }
      return fail(err, comp->type().name + " has no operation " + name);
    }
    if (c == "timescale") {
      if (!needArgs(a, 1, "timescale VALUE", err)) return false;
      Time::setTimeScale(static_cast<float>(std::atof(a[1].c_str())));
      return true;
    }
    if (c == "expect-timescale") {
      if (!needArgs(a, 1, "expect-timescale VALUE", err)) return false;
      note["value"] = Time::timeScale();
      if (std::fabs(Time::timeScale() - std::atof(a[1].c_str())) > 1e-4)
        return fail(err,
                    "time scale is " + std::to_string(Time::timeScale()) + ", expected " + a[1]);
      return true;
    }
    if (c == "expect-scene") {
      if (!needArgs(a, 1, "expect-scene NAME", err)) return false;
      note["value"] = engine.activeScene();
      if (engine.activeScene() != a[1])
        return fail(err,
                    "the scene is \"" + engine.activeScene() + "\", expected \"" + a[1] + "\"");
      return true;
    }
    if (c == "expect-log" || c == "expect-no-log") {
      if (!needArgs(a, 2, "expect-log error|debug \"text\"", err)) return false;
      LogLevel level = a[1] == "error" ? LogLevel::Error : LogLevel::Debug;
      if (a[1] != "error" && a[1] != "debug") return fail(err, "a log level is error or debug");
      Value v;
      if (!parseValue(a[2], v, err)) return false;
      std::string text = v.isString() ? v.asString() : v.toString();
      size_t n = logs.count(text, level);
      note["value"] = n;
      if (c == "expect-log" && a.size() > 3) {
        size_t want = static_cast<size_t>(std::atoi(a[3].c_str()));
        if (n != want)
          return fail(err, std::to_string(n) + " " + a[1] + " lines with \"" + text +
                               "\", expected " + a[3]);
        return true;
      }
      if (c == "expect-log" && n == 0)
        return fail(err, "no " + a[1] + " line with \"" + text + "\"");
      if (c == "expect-no-log" && n > 0)
        return fail(err, "a " + a[1] + " line with \"" + text + "\"");
      return true;
    }
    if (c == "clear-log") {
      logs.clear();
      return true;
    }
    if (c == "expect-audio") {
      if (!needArgs(a, 2, "expect-audio play|oneshot|pause|stop CLIP [COUNT]", err)) return false;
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
        return fail(err, "an audio event is play, oneshot, pause or stop");
      size_t n = 0;
      auto& ev = AudioLog::events();
      for (size_t i = std::min(audioStart, ev.size()); i < ev.size(); ++i)
        if (ev[i].kind == kind && ev[i].clip == a[2]) ++n;
      note["value"] = n;
      if (a.size() > 3) {
        if (n != static_cast<size_t>(std::atoi(a[3].c_str())))
          return fail(err,
                      a[2] + ": " + std::to_string(n) + " " + a[1] + " events, expected " + a[3]);
      } else if (n == 0) {
        return fail(err, "no " + a[1] + " of " + a[2]);
      }
      return true;
    }
    if (c == "print") {
      if (!needArgs(a, 1, "print PATH [Class.field]", err)) return false;
      GameObject* o = object(a[1], err);
      if (!o) return false;
      Value v;
      if (!readField(o, a.size() > 2 ? a[2] : "live", v, err)) return false;
      note["value"] = toJson(v);
      return true;
    }
    if (c == "app-pause") {
      if (!needArgs(a, 1, "app-pause true|false", err)) return false;
      engine.setAppPaused(a[1] == "true");
      return true;
    }
    if (c == "echo") return true;
    for (auto& [name, cmd] : self.extra_)
      if (name == c) return cmd(a, err);
    // A window adds its own `screenshot`; without one the same scenario plays on and says so.
    if (c == "screenshot") {
      if (a.size() != 2) return fail(err, "screenshot FILE: one file name");
      Log::debug("screenshot " + a[1] + ": no window, so no picture");
      return true;
    }
    return fail(err, "unknown command \"" + c + "\"");
  }
};

ScenarioRunner::ScenarioRunner(Engine& engine, std::ostream& transcript)
    : engine_(engine), out_(transcript) {}

void ScenarioRunner::addCommand(std::string name, Command command) {
  extra_.emplace_back(std::move(name), std::move(command));
}

ScenarioResult ScenarioRunner::runFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    ScenarioResult r{false, 0, file.string() + ": cannot be read"};
    out_ << nlohmann::json{{"ok", false}, {"error", r.error}}.dump() << "\n";
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return runText(ss.str(), file.string(), file.parent_path());
}

ScenarioResult ScenarioRunner::runText(std::string_view text, std::string label,
                                       const std::filesystem::path& baseDir) {
  Impl impl{*this, engine_, out_, baseDir, {}, AudioLog::events().size(), 0, {}, {}};
  std::istringstream in{std::string(text)};
  std::string raw;
  while (std::getline(in, raw)) {
    ++impl.line;
    auto args = tokenize(raw);
    if (args.empty()) continue;
    impl.note = nlohmann::json::object();
    std::string err;
    bool ok = impl.exec(args, err);
    nlohmann::json entry = {{"line", impl.line},
                            {"do", args[0]},
                            {"ok", ok},
                            {"frame", Time::frameCount()},
                            {"time", Time::time()}};
    if (args.size() > 1) {
      std::string rest;
      for (size_t i = 1; i < args.size(); ++i) rest += (i > 1 ? " " : "") + args[i];
      entry["args"] = rest;
    }
    for (auto& [k, v] : impl.note.items()) entry[k] = v;
    if (!ok) entry["error"] = err.empty() ? "expectation failed" : err;
    out_ << entry.dump() << "\n";
    out_.flush();
    if (!ok)
      return {false, impl.line,
              label + ":" + std::to_string(impl.line) + ": " + entry["error"].get<std::string>()};
  }
  return {};
}

}  // namespace rt
