/*
 * Holds the run-time half of the by-name table: searches over type records, the registry that maps
 * names to them, and the codecs that turn a Value into a C++ value and back. Type records are
 * linked by base pointers, and a search by name climbs that chain from the derived class. Decoding
 * a record looks up each key's field and calls its setter, which may lead into another codec, so
 * nested data is read recursively. A failure travels back as false, with its text in the
 * DecodeContext. The registry is filled by static initialisers and keeps bare pointers to the type
 * records.
 */
#include "platform/core/reflect.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace rt {

// Only logs. The operation is skipped because the wrapper built in TypeBuilder::op returns right
// after this call.
void refuseArgument(const TypeInfo& type, const char* op, ArgKind expected, const Value& got) {
  Log::error(type.name + "." + op + ": expected an argument of kind " + argKindName(expected) +
             ", got " + got.toString() + "; not called");
}

// Entry k of `named` stands for the value k + kLowest, so with kLowest at -32 the value 0 is found
// at index 32.
std::string enum_probe::notNamed(int value, const bool* named) {
  std::string known;
  for (int k = 0; k < kCount; ++k) {
    if (!named[k]) continue;
    if (!known.empty()) known += ", ";
    known += std::to_string(k + kLowest);
  }
  std::string text = std::to_string(value);
  text += " is not one of its values (";
  text += known;
  text += ")";
  return text;
}

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "none";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::String:
      return "string";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::Object:
      return "object";
  }
  return "?";
}

// The demangler returns a malloc'ed buffer, so the text is copied before free. If it fails, the
// mangled name is used as it is, and free accepts the null pointer.
std::string demangle(const char* mangled) {
  int status = 0;
  char* s = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && s ? s : mangled;
  std::free(s);
  return out;
}

// ---- TypeInfo and the registry ----

const FieldInfo* TypeInfo::field(std::string_view n) const {
  // Starting at the class itself lets a derived field hide a base field of the same name.
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

// The result points into the type's own vector, so adding operations to that type later can
// invalidate it.
const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

const RoutineInfo* TypeInfo::routine(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& r : t->routines)
      if (r.name == n) return &r;
  return nullptr;
}

// Compares addresses, not names, which works because TypeSlot holds a single TypeInfo for each
// class.
bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

bool TypeInfo::is(const TypeInfo& want, CastCheck cast, const Component& sample) const {
  if (this == &want) return true;
  // Without a cast only the base chain is asked, and nothing is stored in the table.
  if (!cast) return isA(want);
  // Every answer is kept, the base chain's too: one look in the table instead of the walk.
  const auto key = reinterpret_cast<uintptr_t>(&want);
  // Records are at least 8-byte aligned: the address's low bits say nothing.
  const size_t first = static_cast<size_t>((key >> 3) * 0x9E3779B97F4A7C15ull >> 58);
  static_assert(kCastSlots == 64, "the start slot takes the hash's top six bits");
  for (size_t i = 0; i < kCastSlots; ++i) {
    // Linear probing that wraps at the end: from slot 62 the search goes on to 63, then 0.
    auto& slot = castAnswers_[(first + i) % kCastSlots];
    uintptr_t seen = slot.load(std::memory_order_acquire);
    // Slots are never emptied again, so a free one ends the search: had `want` been stored, it
    // would have been met before this point.
    if (seen == 0) {
      const bool yes = isA(want) || cast(&sample);
      uintptr_t expected = 0;
      if (slot.compare_exchange_strong(expected, key | (yes ? 1u : 0u))) return yes;
      // The winner may have stored this very class, so the test below must still look at this slot
      // before the loop moves on.
      seen = expected;  // another thread took the slot first
    }
    // Clearing the lowest bit gives back the record's address; the bit itself is the answer.
    if ((seen & ~uintptr_t{1}) == key) return (seen & 1u) != 0;
  }
  return isA(want) || cast(&sample);  // more classes asked about than kept: ask each time
}

// The chain is gathered from derived to base and then read backwards. A name declared at both
// levels appears twice, the derived one last.
std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

namespace {
// Built on first use, so registrations run by other files' static initialisers find it ready.
// std::less<> allows a lookup by string_view without making a string.
std::map<std::string, TypeInfo*, std::less<>>& registryMap() {
  static std::map<std::string, TypeInfo*, std::less<>> m;
  return m;
}
}  // namespace

void Registry::add(TypeInfo* type) {
  // The name must be set before this call, as it is the key. A second type of the same name
  // replaces the first.
  registryMap()[type->name] = type;
}

const TypeInfo* Registry::find(std::string_view name) {
  auto& m = registryMap();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() {
  std::vector<const TypeInfo*> out;
  for (auto& [_, t] : registryMap()) out.push_back(t);
  return out;
}

// ---- Simple codecs ----

namespace {
// Passes on the false from ctx.fail, so a decoder can report and return in one statement.
bool wrongKind(DecodeContext& ctx, const char* expected, const Value& v) {
  return ctx.fail(std::string("expected ") + expected + ", got " + v.toString());
}

// `out` needs room for maxN floats. Entries beyond the list's length keep what the caller put
// there, and a bad element can leave `out` partly written, which is why callers pass a scratch
// array.
bool numbers(const Value& v, float* out, size_t minN, size_t maxN, DecodeContext& ctx,
             const char* what) {
  if (!v.isList() || v.asList().size() < minN || v.asList().size() > maxN)
    return wrongKind(ctx, what, v);
  for (size_t i = 0; i < v.asList().size(); ++i) {
    const Value& e = v.asList()[i];
    if (!e.isNumber()) return wrongKind(ctx, what, v);
    out[i] = static_cast<float>(e.asNumber());
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool Codec<bool>::decode(const Value& v, bool& out, DecodeContext& ctx) {
  if (!v.isBool()) return wrongKind(ctx, "a bool", v);
  out = v.asBool();
  return true;
}
Value Codec<bool>::encode(const bool& in) {
  return Value(in);
}

bool Codec<int>::decode(const Value& v, int& out, DecodeContext& ctx) {
  if (!v.isInt()) return wrongKind(ctx, "an integer", v);
  // Checked before narrowing, so 2147483648 is refused instead of wrapping to a negative number.
  if (v.asInt() < INT_MIN || v.asInt() > INT_MAX) return wrongKind(ctx, "a 32-bit integer", v);
  out = static_cast<int>(v.asInt());
  return true;
}
Value Codec<int>::encode(const int& in) {
  return Value(in);
}

bool Codec<float>::decode(const Value& v, float& out, DecodeContext& ctx) {
  if (!v.isNumber()) return wrongKind(ctx, "a number", v);
  out = static_cast<float>(v.asNumber());
  return true;
}
Value Codec<float>::encode(const float& in) {
  return Value(in);
}

bool Codec<double>::decode(const Value& v, double& out, DecodeContext& ctx) {
  if (!v.isNumber()) return wrongKind(ctx, "a number", v);
  out = v.asNumber();
  return true;
}
Value Codec<double>::encode(const double& in) {
  return Value(in);
}

bool Codec<std::string>::decode(const Value& v, std::string& out, DecodeContext& ctx) {
  if (!v.isString()) return wrongKind(ctx, "a string", v);
  out = v.asString();
  return true;
}
Value Codec<std::string>::encode(const std::string& in) {
  return Value(in);
}

bool Codec<Vec2>::decode(const Value& v, Vec2& out, DecodeContext& ctx) {
  float f[2];
  if (!numbers(v, f, 2, 2, ctx, "[x, y]")) return false;
  out = {f[0], f[1]};
  return true;
}
Value Codec<Vec2>::encode(const Vec2& in) {
  return Value(Value::List{in.x, in.y});
}

bool Codec<Vec3>::decode(const Value& v, Vec3& out, DecodeContext& ctx) {
  float f[3];
  if (!numbers(v, f, 3, 3, ctx, "[x, y, z]")) return false;
  out = {f[0], f[1], f[2]};
  return true;
}
Value Codec<Vec3>::encode(const Vec3& in) {
  return Value(Value::List{in.x, in.y, in.z});
}

// Rotations are written as Euler degrees [x, y, z], or as a quaternion [x, y, z, w].
bool Codec<Quat>::decode(const Value& v, Quat& out, DecodeContext& ctx) {
  float f[4];
  if (!numbers(v, f, 3, 4, ctx, "Euler degrees [x, y, z]")) return false;
  // The length picks the form: three numbers are Euler degrees, four a quaternion, which need not
  // be unit length. [0, 0, 0, 0] becomes the identity.
  out = v.asList().size() == 3 ? Quat::euler({f[0], f[1], f[2]})
                               : Quat{f[0], f[1], f[2], f[3]}.normalized();
  return true;
}
// Writes the Euler form even for a rotation that was read from four numbers.
Value Codec<Quat>::encode(const Quat& in) {
  Vec3 e = in.eulerAngles();
  return Value(Value::List{e.x, e.y, e.z});
}

// Colours: [r, g, b] or [r, g, b, a] from 0 to 1, or "#rrggbb" / "#rrggbbaa".
bool Codec<Color>::decode(const Value& v, Color& out, DecodeContext& ctx) {
  if (v.isString()) {
    const std::string& s = v.asString();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      // Takes two digits per channel: three rounds for 7 characters, four for 9. "#ff8000" gives
      // 1, 128 / 255 = 0.502 and 0, while alpha keeps its preset 1.
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        int hi = hexDigit(s[1 + i * 2]), lo = hexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return wrongKind(ctx, "a colour", v);
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      out = {c[0], c[1], c[2], c[3]};
      return true;
    }
    return wrongKind(ctx, "a colour", v);
  }
  float f[4] = {1, 1, 1, 1};
  if (!numbers(v, f, 3, 4, ctx, "a colour [r, g, b, a]")) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}
Value Codec<Color>::encode(const Color& in) {
  return Value(Value::List{in.r, in.g, in.b, in.a});
}

// A null result has two meanings: with `isNull` set, the value was a deliberate "no object";
// without it, the lookup failed and `ctx` holds the error. Callers must test `isNull` first.
GameObject* decodeObjectPath(const Value& v, DecodeContext& ctx, bool& isNull) {
  isNull = v.isNull();
  if (isNull) return nullptr;
  if (v.isObject()) {
    if (!v.asObject()) ctx.fail("reference to an object that no longer exists");
    return v.asObject();
  }
  if (!v.isString()) {
    wrongKind(ctx, "an object path", v);
    return nullptr;
  }
  GameObject* o = ctx.resolveObject ? ctx.resolveObject(v.asString()) : nullptr;
  if (!o) ctx.fail("no object at path \"" + v.asString() + "\"");
  return o;
}

bool Codec<Handle<GameObject>>::decode(const Value& v, Handle<GameObject>& out,
                                       DecodeContext& ctx) {
  bool isNull = false;
  GameObject* o = decodeObjectPath(v, ctx, isNull);
  if (isNull) {
    out = nullptr;
    return true;
  }
  if (!o) return false;
  out = o;
  return true;
}
Value Codec<Handle<GameObject>>::encode(const Handle<GameObject>& in) {
  // An empty handle becomes a null Value, which decode turns back into an empty handle.
  return in ? Value(in) : Value();
}

// Returns the first match in component order, judged by the base chain of the type records alone.
// `o` must not be null.
Component* findComponentOfType(GameObject* o, const TypeInfo& type) {
  for (auto& c : o->components())
    if (c->type().isA(type)) return c.get();
  return nullptr;
}

// Only the owning object is written. Decoding searches it again by type, so with several matching
// components the first one is found.
Value encodeComponentRef(const Component* c) {
  return c ? Value(Handle<GameObject>(&c->gameObject())) : Value();
}

// Fields absent from the map keep their current values. An error stops the loop, and fields set
// before it stay changed.
bool decodeRecord(const TypeInfo& type, void* self, const Value& v, DecodeContext& ctx) {
  if (!type.registered) return ctx.fail("type " + type.name + " cannot be read from a file");
  if (!v.isMap()) return wrongKind(ctx, ("a map of " + type.name + " fields").c_str(), v);
  for (auto& [key, val] : v.asMap()) {
    const FieldInfo* f = type.field(key);
    if (!f) return ctx.fail("unknown field \"" + key + "\" of " + type.name);
    if (!f->set(self, val, ctx)) {
      // Each level puts its own key in front while the error travels outwards, so a bad number
      // deep inside reads like "items: [2] price: expected a number, got ...".
      ctx.error = key + ": " + ctx.error;
      return false;
    }
  }
  return true;
}

Value encodeRecord(const TypeInfo& type, const void* self) {
  Value::Map m;
  // Base fields come first, so where a name occurs twice the derived value overwrites the base
  // one, matching what TypeInfo::field finds.
  for (const FieldInfo* f : type.allFields()) m[f->name] = f->get(self);
  return Value(std::move(m));
}

}  // namespace rt
