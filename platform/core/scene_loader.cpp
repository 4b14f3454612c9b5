// Scene and template files: JSON, read into Values, then built into held objects in two passes
// (create every object and component, then set fields, so references may point forward).
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/json_read.h"
#include "platform/core/log.h"
#include "platform/core/scene_data.h"
#include "platform/core/template_ref.h"

namespace rt {

namespace {

// Converts recursively, one call per nesting level, so callers must hand it JSON whose depth has
// already been bounded.
Value fromJson(const nlohmann::json& j) {
  using T = nlohmann::json::value_t;
  switch (j.type()) {
    case T::null:
      return Value();
    case T::boolean:
      return Value(j.get<bool>());
    case T::number_integer:
      return Value(j.get<int64_t>());
    // The JSON library stores non-negative integers as unsigned, so an ordinary 5 arrives here and
    // becomes an int64_t. Above INT64_MAX the signed cast would give a wrong number, so
    // 9223372036854775808 becomes a double and may lose low digits.
    case T::number_unsigned: {
      auto u = j.get<uint64_t>();
      return u > static_cast<uint64_t>(INT64_MAX) ? Value(static_cast<double>(u))
                                                  : Value(static_cast<int64_t>(u));
    }
    case T::number_float:
      return Value(j.get<double>());
    case T::string:
      return Value(j.get<std::string>());
    case T::array: {
      Value::List l;
      l.reserve(j.size());
      for (auto& e : j) l.push_back(fromJson(e));
      return Value(std::move(l));
    }
    case T::object: {
      Value::Map m;
      for (auto it = j.begin(); it != j.end(); ++it) m.emplace(it.key(), fromJson(it.value()));
      return Value(std::move(m));
    }
    // Binary and discarded values have no counterpart in Value and become null.
    default:
      return Value();
  }
}

}  // namespace

// On failure `out` keeps its old content, since it is assigned only after the whole text has
// parsed.
bool parseJsonValue(std::string_view text, Value& out, std::string& error) {
  nlohmann::json j;
  if (!parseJsonText(text, j, error)) return false;
  out = fromJson(j);  // safe to recurse: parseJsonText bounded the depth
  return true;
}

std::shared_ptr<SceneData> parseSceneText(std::string_view text, std::string label,
                                          std::string& error) {
  nlohmann::json j;
  if (!parseJsonText(text, j, error)) {
    error = label + ": not valid JSON: " + error;
    return nullptr;
  }
  // The order of the tests matters: operator[] on this non-const json would insert a missing key,
  // and it throws on a value that is neither an object nor null.
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    error = label + ": expected {\"objects\": [...]}";
    return nullptr;
  }
  auto data = std::make_shared<SceneData>();
  // The label is moved only here because both error messages above still need it.
  data->label = std::move(label);
  data->objects = fromJson(j["objects"]);
  return data;
}

// The file path becomes the label, so errors found later, while building, still name the file.
std::shared_ptr<SceneData> parseSceneFile(const std::filesystem::path& file, std::string& error) {
  std::string text;
  if (!readJsonFile(file, text, error)) return nullptr;
  return parseSceneText(text, file.string(), error);
}

std::vector<std::string> readBuildListFile(const std::filesystem::path& file, std::string& error) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error_code overload a failed check does not throw; it counts as a missing file,
  // giving an empty list and leaving `error` untouched.
  if (!std::filesystem::exists(file, ec)) return out;
  nlohmann::json j;
  if (!parseJsonFile(file, j, error)) return out;
  // at() throws when "scenes" is absent and get() throws on an entry that is not a string. Names
  // already read are then dropped: ["Splash", 3] yields an empty list, not one with only Splash.
  try {
    for (auto& s : j.at("scenes")) out.push_back(s.get<std::string>());
  } catch (const nlohmann::json::exception& e) {
    error = file.string() + ": expected {\"scenes\": [names...]}: " + e.what();
    out.clear();
  }
  return out;
}

// The name is checked against the engine while decoding, so a misspelled template fails the load
// of the scene that mentions it. Only the name is stored, and null clears the reference.
bool Codec<TemplateRef>::decode(const Value& v, TemplateRef& out, DecodeContext& ctx) {
  if (v.isNull()) {
    out = {};
    return true;
  }
  if (!v.isString()) return ctx.fail("expected a template name, got " + v.toString());
  if (!Engine::get().hasTemplate(v.asString()))
    return ctx.fail("no template \"" + v.asString() + "\"");
  out.name = v.asString();
  return true;
}

namespace {

// Templates within templates build at depth 1, 2 and so on, below a scene at depth 0. A chain of
// 16 is built and the 17th is refused, which ends the recursion of a template that contains
// itself.
constexpr int kMaxTemplateDepth = 16;

// Builds one file's objects. The first pass, build(), creates the tree and queues each script in
// pending_; the second, setFields(), fills in the script fields once every object they may refer
// to exists. Engine, data and options are held by reference and must outlive the builder. Each
// template copy gets a nested Builder with its own roots_ and pending_.
class Builder {
 public:
  Builder(Engine& e, const SceneData& d, const BuildOptions& o, int depth)
      : engine_(e), data_(d), opts_(o), depth_(depth) {}

  // `roots` is appended to, and only on success. On failure the objects listed in roots_ are
  // destroyed, so every top object has to be entered there as soon as it exists.
  bool run(std::vector<GameObject*>& roots, std::string& error) {
    bool ok = data_.objects.isList();
    if (!ok) fail("", "the object list is not a list");
    if (ok)
      for (auto& desc : data_.objects.asList())
        if (!build(desc, opts_.parent, "")) {
          ok = false;
          break;
        }
    if (ok) ok = setFields();
    // Runs after the file's own pose was applied, so the requested position and rotation win while
    // the scale stays as written. Only the first root is moved.
    if (ok && opts_.placeRoot && !roots_.empty()) {
      roots_.front()->transform().setPosition(opts_.position);
      roots_.front()->transform().setRotation(opts_.rotation);
    }
    if (!ok) {
      for (GameObject* r : roots_) engine_.destroyNow(r);
      roots_.clear();
      error = error_;
      return false;
    }
    roots.insert(roots.end(), roots_.begin(), roots_.end());
    return true;
  }

 private:
  // `desc` points into the SceneData being built, which must stay alive and unchanged until
  // setFields() has run. `path` is kept for error messages.
  struct Pending {
    Component* component;
    const Value* desc;
    std::string path;
  };

  Engine& engine_;
  const SceneData& data_;
  const BuildOptions& opts_;
  int depth_;
  std::vector<GameObject*> roots_;
  std::vector<Pending> pending_;
  std::string error_;

  // Keeps the first error only, so callers further up can fail as well without hiding the cause.
  // An error inside a template carries both labels, as in "level.json: Door: door.json: Knob:
  // ...". Returns false so that bool methods can return it directly.
  bool fail(const std::string& path, const std::string& why) {
    if (error_.empty()) error_ = data_.label + ": " + (path.empty() ? "" : path + ": ") + why;
    return false;
  }

  // A key that is absent leaves the current value alone, so a template copy keeps the template's
  // position, rotation or scale unless its description overrides it.
  bool transformFrom(const Value& desc, GameObject* o, const std::string& path) {
    DecodeContext ctx;
    Transform& t = o->transform();
    if (auto* p = desc.find("position")) {
      Vec3 v;
      if (!Codec<Vec3>::decode(*p, v, ctx)) return fail(path, "position: " + ctx.error);
      t.setLocalPosition(v);
    }
    if (auto* r = desc.find("rotation")) {
      Quat q;
      if (!Codec<Quat>::decode(*r, q, ctx)) return fail(path, "rotation: " + ctx.error);
      t.setLocalRotation(q);
    }
    if (auto* s = desc.find("scale")) {
      Vec3 v;
      // A single number scales evenly: 2 becomes (2, 2, 2).
      if (s->isNumber()) {
        float k = static_cast<float>(s->asNumber());
        v = {k, k, k};
      } else if (!Codec<Vec3>::decode(*s, v, ctx)) {
        return fail(path, "scale: " + ctx.error);
      }
      t.setLocalScale(v);
    }
    return true;
  }

  bool commonKeys(const Value& desc, GameObject* o, const std::string& path) {
    if (auto* tag = desc.find("tag")) {
      if (!tag->isString()) return fail(path, "tag: expected a string");
      o->setTag(tag->asString());
    }
    if (auto* a = desc.find("active")) {
      if (!a->isBool()) return fail(path, "active: expected true or false");
      o->setActive(a->asBool());
    }
    return transformFrom(desc, o, path);
  }

  // Returns null on failure, with the reason already recorded by fail(). run() passes an empty
  // `parentPath`, which is what marks an object as a top one to be listed in roots_.
  GameObject* build(const Value& desc, GameObject* parent, const std::string& parentPath) {
    if (!desc.isMap()) {
      fail(parentPath, "an object must be a map, got " + desc.toString());
      return nullptr;
    }
    static const char* kKeys[] = {"name",  "tag",     "active",   "position", "rotation",
                                  "scale", "scripts", "children", "template"};
    // The name is read before it is validated so that the unknown-key error below can already give
    // the object's path. A name of the wrong type counts as empty until it is rejected further
    // down.
    const Value* nameV = desc.find("name");
    std::string name = nameV && nameV->isString() ? nameV->asString() : std::string();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    // Unknown keys are errors, so a misspelling such as "postion" stops the load instead of being
    // silently ignored.
    for (auto& entry : desc.asMap()) {
      const std::string& k = entry.first;  // a plain name: clang 14 cannot capture a binding
      if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* x) { return k == x; }) ==
          std::end(kKeys)) {
        fail(path, "unknown key \"" + k + "\"");
        return nullptr;
      }
    }
    if (nameV && !nameV->isString()) {
      fail(path, "name: expected a string");
      return nullptr;
    }
    GameObject* o = nullptr;
    // A copy starts as the finished template, then the name, scripts, common keys and children
    // given here are laid over it. Its name is optional because the template's root already has
    // one.
    if (auto* tpl = desc.find("template")) {
      o = buildTemplate(*tpl, parent, path, parentPath.empty());
      if (!o) return nullptr;
      if (nameV) o->setName(name);
      // Scripts listed on a copy are added to its root, after the template's own.
      if (!addScripts(desc, o, path)) return nullptr;
    } else {
      if (!nameV) {
        fail(path, "an object needs a \"name\"");
        return nullptr;
      }
      // The new object goes into roots_ before its scripts or keys are read, because any of those
      // steps can fail and run() destroys only what is listed there.
      o = engine_.createObject(name, parent, /*held=*/true);
      if (parentPath.empty()) roots_.push_back(o);  // a top object of this file
      if (!addScripts(desc, o, path)) return nullptr;
    }
    if (!commonKeys(desc, o, path)) return nullptr;
    if (auto* kids = desc.find("children")) {
      if (!kids->isList()) {
        fail(path, "children: expected a list");
        return nullptr;
      }
      for (auto& k : kids->asList())
        if (!build(k, o, path)) return nullptr;
    }
    return o;
  }

  // The nested run sets the template's fields before returning. References inside a template
  // therefore resolve among its own objects, under the names it gave them, before build() renames
  // the copy.
  GameObject* buildTemplate(const Value& tpl, GameObject* parent, const std::string& path,
                            bool top) {
    if (!tpl.isString()) {
      fail(path, "template: expected a template name");
      return nullptr;
    }
    if (depth_ >= kMaxTemplateDepth) {
      fail(path, "templates nest too deep (a template that contains itself?)");
      return nullptr;
    }
    // Holding the returned data in a local keeps it alive for the nested builder, which stores
    // only a reference to it.
    auto data = engine_.templateData(tpl.asString());
    if (!data) {
      fail(path, "no template \"" + tpl.asString() + "\"");
      return nullptr;
    }
    BuildOptions sub;
    sub.scene = opts_.scene;
    sub.parent = parent;
    std::vector<GameObject*> subRoots;
    std::string err;
    Builder nested(engine_, *data, sub, depth_ + 1);
    // A failed nested run has already destroyed its own objects, so only the message is passed on.
    // A template without objects is an error too, though it leaves `err` empty.
    if (!nested.run(subRoots, err) || subRoots.empty()) {
      fail(path, err.empty() ? "template \"" + tpl.asString() + "\" is empty" : err);
      return nullptr;
    }
    // Only the first root of a template is used; the rest would have no place in the tree.
    for (size_t i = 1; i < subRoots.size(); ++i) engine_.destroyNow(subRoots[i]);
    if (top) roots_.push_back(subRoots.front());
    return subRoots.front();
  }

  // Creates and attaches the components but leaves their fields for setFields(), since a field may
  // name an object that has not been created yet.
  bool addScripts(const Value& desc, GameObject* o, const std::string& path) {
    const Value* scripts = desc.find("scripts");
    if (!scripts) return true;
    if (!scripts->isList()) return fail(path, "scripts: expected a list");
    for (auto& s : scripts->asList()) {
      const Value* cls = s.find("class");
      if (!cls || !cls->isString()) return fail(path, "a script needs a \"class\"");
      const TypeInfo* type = Registry::find(cls->asString());
      if (!type || !type->isComponent)
        return fail(path, "unknown script \"" + cls->asString() + "\"");
      if (!type->create) return fail(path, "script \"" + cls->asString() + "\" cannot be created");
      Component* c = engine_.attachComponent(o, type->create(), *type);
      // "enabled" belongs to every component rather than to the script's field table, so it is
      // applied here and skipped in setFields().
      if (auto* en = s.find("enabled")) {
        if (!en->isBool()) return fail(path, cls->asString() + ".enabled: expected true or false");
        c->setEnabled(en->asBool());
      }
      pending_.push_back({c, &s, path});
    }
    return true;
  }

  // Looks up a path such as "Door/Knob" by matching Door against the roots and searching for Knob
  // below it. If roots share a name, a bare name gives the first, while a longer path tries each
  // in turn until one contains the rest. Objects outside this builder's roots are not found.
  GameObject* resolve(std::string_view p) const {
    size_t slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    for (GameObject* r : roots_) {
      if (r->name() != first) continue;
      if (slash == std::string_view::npos) return r;
      if (GameObject* f = r->find(p.substr(slash + 1))) return f;
    }
    return nullptr;
  }

  // Stops at the first unknown field or undecodable value, and run() then destroys the objects.
  bool setFields() {
    DecodeContext ctx;
    ctx.resolveObject = [this](std::string_view p) { return resolve(p); };
    for (auto& pend : pending_) {
      const TypeInfo& type = pend.component->type();
      for (auto& [key, val] : pend.desc->asMap()) {
        if (key == "class" || key == "enabled") continue;
        const FieldInfo* f = type.field(key);
        if (!f) return fail(pend.path, "unknown field \"" + key + "\" of " + type.name);
        // The context is shared by all fields, so text left by an earlier decode must not leak
        // into this one's message.
        ctx.error.clear();
        if (!f->set(static_cast<void*>(pend.component), val, ctx))
          return fail(pend.path, type.name + "." + key + ": " + ctx.error);
      }
    }
    return true;
  }
};

}  // namespace

// Starts at template depth 0; nested builders count up from there.
bool buildObjects(Engine& engine, const SceneData& data, const BuildOptions& options,
                  std::vector<GameObject*>& roots, std::string& error) {
  Builder b(engine, data, options, 0);
  return b.run(roots, error);
}

}  // namespace rt
