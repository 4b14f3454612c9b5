/*
 * Turns a binding written as data into an object, a component and an operation, and runs it later.
 * Decoding resolves the names once through bindAction and checks any fixed argument against the
 * operation's kind; invoke() then uses the stored handles and looks nothing up by name. A null
 * `op` stands for the built-in SetActive throughout.
 */
#include "platform/core/action.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace rt {

void Action::invoke(const Value& dynamicArg) const {
  GameObject* o = target.get();
  if (!o) return;  // the target is gone: a binding to a destroyed object does nothing
  const Value& a = arg ? *arg : dynamicArg;
  if (!op) {
    // Anything but a bool counts as false, so SetActive with neither a fixed nor a passed argument
    // deactivates the object.
    o->setActive(a.isBool() ? a.asBool() : false);
    return;
  }
  Component* c = component.get();
  // The component can be gone while its object still lives, so it is checked separately.
  if (!c) return;
  op->call(*c, a);
}

void invokeAll(const ActionList& actions, const Value& dynamicArg) {
  // Copy: an action may destroy or rebuild the list's owner.
  ActionList copy = actions;
  for (auto& a : copy) a.invoke(dynamicArg);
}

namespace {
// Null fits an object argument, so a binding can pass no object on purpose.
bool argFits(ArgKind k, const Value& v) {
  switch (k) {
    case ArgKind::None:
      return true;
    case ArgKind::Int:
      return v.isInt();
    case ArgKind::Float:
      return v.isNumber();
    case ArgKind::String:
      return v.isString();
    case ArgKind::Bool:
      return v.isBool();
    case ArgKind::Object:
      return v.isObject() || v.isNull();
  }
  return false;
}
}  // namespace

// `target` must not be null. On false, `out` may hold a target with a null `op`, which invoke()
// would run as SetActive, so the caller must discard it.
bool bindAction(Action& out, GameObject* target, std::string_view script, std::string_view op,
                std::string& error) {
  out = Action{};
  out.target = target;
  out.opName = std::string(op);
  if (script.empty() && op == "SetActive") return true;
  // Only chooses the error text: whether the class was missing or just the operation.
  bool hasScript = script.empty();
  for (auto& c : target->components()) {
    if (!script.empty() && c->type().name != script) continue;
    hasScript = true;
    if (const OpInfo* info = c->type().op(op)) {
      out.component = c.get();
      out.op = info;
      return true;
    }
  }
  error = hasScript ? "unknown operation \"" + std::string(op) + "\" on \"" + target->path() + "\""
                    : "object \"" + target->path() + "\" has no script " + std::string(script);
  return false;
}

bool Codec<Action>::decode(const Value& v, Action& out, DecodeContext& ctx) {
  if (!v.isMap()) return ctx.fail("expected a binding {\"target\", \"op\"}, got " + v.toString());
  const Value* target = v.find("target");
  const Value* op = v.find("op");
  const Value* script = v.find("script");
  if (!target || !op || !op->isString())
    return ctx.fail("a binding needs \"target\" and \"op\": " + v.toString());
  for (auto& [k, _] : v.asMap())
    if (k != "target" && k != "op" && k != "script" && k != "arg")
      return ctx.fail("unknown key \"" + k + "\" in binding");
  bool isNull = false;
  GameObject* o = decodeObjectPath(*target, ctx, isNull);
  if (!o) return isNull ? ctx.fail("a binding's target cannot be null") : false;
  std::string err;
  std::string scriptName = script && script->isString() ? script->asString() : std::string();
  if (!bindAction(out, o, scriptName, op->asString(), err)) return ctx.fail(err);
  ArgKind want = out.op ? out.op->arg : ArgKind::Bool;
  if (const Value* a = v.find("arg")) {
    // An object argument is written as a path, so it is resolved to a handle before the kind is
    // checked; the bare string would not fit.
    Value fixed = *a;
    if (want == ArgKind::Object && a->isString()) {
      bool n = false;
      GameObject* ref = decodeObjectPath(*a, ctx, n);
      if (!ref) return false;
      fixed = Value(Handle<GameObject>(ref));
    }
    if (want == ArgKind::None)
      return ctx.fail("operation \"" + out.opName + "\" takes no argument");
    if (!argFits(want, fixed))
      return ctx.fail("operation \"" + out.opName + "\" takes " + argKindName(want) + ", got " +
                      a->toString());
    out.arg = std::move(fixed);
  }
  return true;
}

Value Codec<Action>::encode(const Action& in) {
  Value::Map m;
  m["target"] = in.target ? Value(in.target) : Value();
  m["op"] = in.opName;
  // SetActive has no component and so gets no script; with one, decoding would search the
  // components instead of taking the built-in operation.
  if (in.component) m["script"] = in.component->type().name;
  if (in.arg) m["arg"] = *in.arg;
  return Value(std::move(m));
}

}  // namespace rt
