// A field that names a template (a car model, a panel), created later with Engine::instantiate.
#pragma once

#include <string>

#include "platform/core/reflect.h"

namespace rt {

struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

template <>
struct Codec<TemplateRef> {
  static constexpr const char* name = "template";
  // A scene that names a template the game does not have fails to load.
  static bool decode(const Value& v, TemplateRef& out, DecodeContext& ctx);
  static Value encode(const TemplateRef& in) { return in.name.empty() ? Value() : Value(in.name); }
};

}  // namespace rt
