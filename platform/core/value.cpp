/*
 * Turns a Value into compact text and compares two Values loosely. Both walk lists and maps
 * recursively and treat an object as its path, so an expectation written as a string can match a
 * live object. Lookups and comparisons report a mismatch of kinds by their result, while the typed
 * accessors throw on the wrong kind.
 */
#include "platform/core/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/game_object.h"

namespace rt {

GameObject* Value::asObject() const {
  // Throws std::bad_variant_access unless the value is an object. The result can be null even
  // then, so callers test it before use.
  return std::get<Handle<GameObject>>(v_).get();
}

// A value that is not a map gives nullptr instead of throwing. Map's transparent comparator lets
// the string_view be looked up without building a std::string.
const Value* Value::find(std::string_view key) const {
  if (!isMap()) return nullptr;
  auto it = asMap().find(key);
  return it == asMap().end() ? nullptr : &it->second;
}

const char* Value::kindName(Kind k) {
  switch (k) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "bool";
    case Kind::Int:
      return "int";
    case Kind::Float:
      return "float";
    case Kind::String:
      return "string";
    case Kind::List:
      return "list";
    case Kind::Map:
      return "map";
    case Kind::Object:
      return "object";
  }
  return "?";
}

namespace {
void appendQuoted(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void write(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      out += "null";
      break;
    case Value::Kind::Bool:
      out += v.asBool() ? "true" : "false";
      break;
    case Value::Kind::Int:
      out += std::to_string(v.asInt());
      break;
    case Value::Kind::Float: {
      double d = v.asNumber();
      // JSON has no spelling for infinity or NaN, so they read as null.
      if (!std::isfinite(d)) {
        out += "null";
        break;
      }
      char buf[32];
      // Nine significant digits tell any two floats apart, but a widened 0.1f shows as
      // 0.100000001. A whole number such as 3.0 prints as "3" here and gets its ".0" below, while
      // 1e+20 already has its "e".
      std::snprintf(buf, sizeof buf, "%.9g", d);
      out += buf;
      // Keep floats recognisable as floats in transcripts.
      if (std::string_view(buf).find_first_of(".eE") == std::string_view::npos) out += ".0";
      break;
    }
    case Value::Kind::String:
      appendQuoted(out, v.asString());
      break;
    case Value::Kind::List: {
      out += '[';
      bool first = true;
      for (auto& e : v.asList()) {
        if (!first) out += ',';
        first = false;
        write(out, e);
      }
      out += ']';
      break;
    }
    case Value::Kind::Map: {
      out += '{';
      bool first = true;
      // std::map iterates in key order, so equal maps give the same text however they were filled.
      for (auto& [k, e] : v.asMap()) {
        if (!first) out += ',';
        first = false;
        appendQuoted(out, k);
        out += ':';
        write(out, e);
      }
      out += '}';
      break;
    }
    case Value::Kind::Object: {
      GameObject* o = v.asObject();
      if (o)
        appendQuoted(out, o->path());
      else
        out += "null";
      break;
    }
  }
}
}  // namespace

std::string Value::toString() const {
  std::string out;
  write(out, *this);
  return out;
}

bool Value::looselyEquals(const Value& o) const {
  if (isNumber() && o.isNumber()) {
    double a = asNumber(), b = o.asNumber();
    // The tolerance grows with the larger magnitude but never drops below 1e-4. So 1000 and
    // 1000.05 match (0.05 against about 0.1), and 0 matches 0.00005. An integer and a float can
    // match, because this comes before the check of kinds.
    return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)});
  }
  // A handle whose object is null matches no string.
  if (isObject() && o.isString()) return asObject() && asObject()->path() == o.asString();
  // Swaps the sides once; the call then lands in the branch above, so it cannot recurse further.
  if (isString() && o.isObject()) return o.looselyEquals(*this);
  if (kind() != o.kind()) return false;
  switch (kind()) {
    case Kind::Null:
      return true;
    case Kind::Bool:
      return asBool() == o.asBool();
    case Kind::String:
      return asString() == o.asString();
    case Kind::Object:
      return asObject() == o.asObject();
    case Kind::List: {
      auto& a = asList();
      auto& b = o.asList();
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].looselyEquals(b[i])) return false;
      return true;
    }
    case Kind::Map: {
      auto& a = asMap();
      auto& b = o.asMap();
      if (a.size() != b.size()) return false;
      // With equal sizes, finding every key of a in b also proves that b has no extra key.
      for (auto& [k, e] : a) {
        auto it = b.find(k);
        if (it == b.end() || !e.looselyEquals(it->second)) return false;
      }
      return true;
    }
    // Int and Float do not get here: two numbers were compared at the top.
    default:
      return false;
  }
}

}  // namespace rt
