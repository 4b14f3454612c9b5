// A loosely typed value: what scene files, bindings, the scenario runner and the inspector pass
// through the reflection table. Numbers keep whether they were written as integers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/handle.h"

namespace rt {

class GameObject;

class Value {
 public:
  enum class Kind { Null, Bool, Int, Float, String, List, Map, Object };
  using List = std::vector<Value>;
  using Map = std::map<std::string, Value, std::less<>>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t{i}) {}
  Value(int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(float f) : v_(double{f}) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(List l) : v_(std::move(l)) {}
  Value(Map m) : v_(std::move(m)) {}
  Value(Handle<GameObject> o) : v_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isInt() const { return kind() == Kind::Int; }
  bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Float; }
  bool isString() const { return kind() == Kind::String; }
  bool isList() const { return kind() == Kind::List; }
  bool isMap() const { return kind() == Kind::Map; }
  bool isObject() const { return kind() == Kind::Object; }

  bool asBool() const { return std::get<bool>(v_); }
  int64_t asInt() const { return std::get<int64_t>(v_); }
  double asNumber() const {
    return isInt() ? static_cast<double>(std::get<int64_t>(v_)) : std::get<double>(v_);
  }
  const std::string& asString() const { return std::get<std::string>(v_); }
  const List& asList() const { return std::get<List>(v_); }
  const Map& asMap() const { return std::get<Map>(v_); }
  Map& asMap() { return std::get<Map>(v_); }
  GameObject* asObject() const;

  // Member of a map, or nullptr.
  const Value* find(std::string_view key) const;

  // Compact JSON-like text, for transcripts, logs and error messages.
  std::string toString() const;
  // Loose equality for expectations: numbers compare by value (floats within 1e-4 relative).
  bool looselyEquals(const Value& o) const;

  static const char* kindName(Kind k);

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, List, Map, Handle<GameObject>>
      v_;
};

}  // namespace rt
