// Bindings: a button click, a slider change or a show/hide relay calls an operation of a component
// by name, with an optional fixed argument. Built in: "SetActive" (bool) on any object.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/core/value.h"

namespace rt {

class GameObject;

struct Action {
  Handle<GameObject> target;
  Handle<Component> component;  // empty for the object's own operations
  const OpInfo* op = nullptr;   // null for SetActive
  std::string opName;
  std::optional<Value> arg;  // fixed argument; without it the caller's value is passed

  // Runs the operation if its target still exists. `dynamicArg` is the slider value, the text, ...
  void invoke(const Value& dynamicArg = {}) const;
};

using ActionList = std::vector<Action>;
void invokeAll(const ActionList& actions, const Value& dynamicArg = {});

// Resolves "operation on object" the way a binding does: the object's own operations first, then
// each component in order (or only the one of class `script` when given).
bool bindAction(Action& out, GameObject* target, std::string_view script, std::string_view op,
                std::string& error);

template <>
struct Codec<Action> {
  static constexpr const char* name = "action";
  static bool decode(const Value& v, Action& out, DecodeContext& ctx);
  static Value encode(const Action& in);
};

}  // namespace rt
