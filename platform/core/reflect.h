// The reflection table: for every script class, its settable fields, its bindable operations and
// its routines, by name. Scene files, button and slider bindings, show/hide relays, delayed calls
// by name, the scenario runner and the debug inspector all read this one table.
//
// A script declares its table once, in its .cpp file:
//
//   RT_REFLECT(GameManager, rt::Component) {
//     t.field("startPosition", &GameManager::startPosition);
//     t.op("Pause", &GameManager::Pause);
//     t.routine("LevelFailed", &GameManager::LevelFailed);
//   }
//
// Plain data records that scripts hold in arrays (a catalogue entry, say) use RT_RECORD(Type).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace rt {

class GameObject;

// What a bindable operation takes.
enum class ArgKind { None, Int, Float, String, Bool, Object };
const char* argKindName(ArgKind k);

// Resolves references while a file is decoded; carries the first error.
struct DecodeContext {
  std::function<GameObject*(std::string_view path)> resolveObject;
  std::string error;
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool isStatic = false;
  std::function<bool(void* self, const Value&, DecodeContext&)> set;
  std::function<Value(const void* self)> get;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Value&)> call;
};

struct RoutineInfo {
  std::string name;
  std::function<Routine(Component&)> make;
};

// Whether a component is a given class, by the language's own cast.
using CastCheck = bool (*)(const Component*);
template <class T>
bool castsTo(const Component* c) {
  return dynamic_cast<const T*>(c) != nullptr;
}

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  bool registered = false;
  bool isComponent = false;
  uint32_t hooks = 0;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes and records
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<RoutineInfo> routines;

  // These search the base classes too.
  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
  const RoutineInfo* routine(std::string_view n) const;
  bool isA(const TypeInfo& other) const;
  // Whether `sample`, a component of exactly this class, is a `want`: by the base chain, or else
  // by `cast` (a record may name a base farther up than the class's own, and a class nobody
  // registered has no base at all); with a cast, the answer is kept for the pair of classes.
  // Safe from any thread.
  bool is(const TypeInfo& want, CastCheck cast, const Component& sample) const;
  // Every field, base classes first.
  std::vector<const FieldInfo*> allFields() const;

 private:
  // The answers: the wanted record's address, with its lowest bit set for "yes". Kept in
  // a small open-addressed table, each wanted class looked for from the slot its address picks:
  // a script class may be asked about by dozens of others.
  static constexpr size_t kCastSlots = 64;
  mutable std::array<std::atomic<uintptr_t>, kCastSlots> castAnswers_{};
};

class Registry {
 public:
  static void add(TypeInfo* type);
  static const TypeInfo* find(std::string_view name);
  static std::vector<const TypeInfo*> all();
};

// Function-local, so that registrations in other files' static initialisers find it built.
template <class T>
struct TypeSlot {
  static TypeInfo& info() {
    static TypeInfo ti;
    return ti;
  }
};

template <class T>
constexpr uint32_t hookMaskOf() {
  uint32_t m = 0;
  if constexpr (std::is_base_of_v<Component, T>) {
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
      m |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
      m |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onAppPause), void (Component::*)(bool)>)
      m |= kHookAppPause;
  }
  return m;
}

std::string demangle(const char* mangled);

template <class T>
TypeInfo& typeOf() {
  TypeInfo& ti = TypeSlot<T>::info();
  if (ti.name.empty()) {
    // A class nobody registered (a test's own script, say): usable from code, not from files.
    ti.name = demangle(typeid(T).name());
    ti.isComponent = std::is_base_of_v<Component, T>;
    ti.hooks = hookMaskOf<T>();
  }
  return ti;
}

// ---- Codecs: how a field's C++ type reads from and writes to a Value. ----

template <class F, class Enable = void>
struct Codec;

// Class types with a codec of their own; every other class type is read as a record.
template <class T>
struct HasOwnCodec : std::false_type {};
template <class X>
struct HasOwnCodec<std::vector<X>> : std::true_type {};
template <class X>
struct HasOwnCodec<Handle<X>> : std::true_type {};
template <class X>
struct HasOwnCodec<std::shared_ptr<X>> : std::true_type {};

#define RT_SIMPLE_CODEC(Type, Name)                                    \
  template <>                                                          \
  struct Codec<Type> {                                                 \
    static constexpr const char* name = Name;                          \
    static bool decode(const Value& v, Type& out, DecodeContext& ctx); \
    static Value encode(const Type& in);                               \
  };
RT_SIMPLE_CODEC(bool, "bool")
RT_SIMPLE_CODEC(int, "int")
RT_SIMPLE_CODEC(float, "float")
RT_SIMPLE_CODEC(double, "float")
RT_SIMPLE_CODEC(std::string, "string")
RT_SIMPLE_CODEC(Vec2, "vector2")
RT_SIMPLE_CODEC(Vec3, "vector3")
RT_SIMPLE_CODEC(Quat, "rotation")
RT_SIMPLE_CODEC(Color, "colour")
RT_SIMPLE_CODEC(Handle<GameObject>, "object")
#undef RT_SIMPLE_CODEC

// Logs "<Type>.<op>: expected an argument of kind <kind>, got <value>; not called".
void refuseArgument(const TypeInfo& type, const char* op, ArgKind expected, const Value& got);

// Which small integers name an enumerator of E, read off the compiler's spelling of a template
// argument: GCC and clang write a named value as "E::Name" (or "Name") and any other as "(E)5".
namespace enum_probe {
constexpr int kLowest = -32;
constexpr int kCount = 160;  // -32 to 127: every enum of the game lies well inside
template <auto V>
constexpr bool named() {
  constexpr std::string_view f = __PRETTY_FUNCTION__;
  constexpr size_t at = f.rfind("V = ");
  return at != std::string_view::npos && at + 4 < f.size() && f[at + 4] != '(';
}
template <class E, int... I>
constexpr std::array<bool, sizeof...(I)> table(std::integer_sequence<int, I...>) {
  return {named<static_cast<E>(I + kLowest)>()...};
}
// "99 is not one of its values (0, 1, 2)"; `named` has kCount entries.
std::string notNamed(int value, const bool* named);
template <class E>
inline constexpr auto kNamed = table<E>(std::make_integer_sequence<int, kCount>{});
}  // namespace enum_probe

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* name = "int";
  static bool decode(const Value& v, E& out, DecodeContext& ctx) {
    int i = 0;
    if (!Codec<int>::decode(v, i, ctx)) return false;
    // A value no enumerator has would flow into switches that do not expect it.
    const auto& named = enum_probe::kNamed<E>;
    const int at = i - enum_probe::kLowest;
    if (at < 0 || at >= enum_probe::kCount || !named[static_cast<size_t>(at)])
      return ctx.fail(enum_probe::notNamed(i, named.data()));
    out = static_cast<E>(i);
    return true;
  }
  static Value encode(const E& in) { return Value(static_cast<int>(in)); }
};

// Reference to a component: written in files as the path of its object.
GameObject* decodeObjectPath(const Value& v, DecodeContext& ctx, bool& isNull);
Component* findComponentOfType(GameObject* o, const TypeInfo& type);

// `c` as a T, or null: the type records answer first, so a miss seldom costs the language's cast.
template <class T>
T* componentAs(Component* c) {
  if (!c->type().is(typeOf<T>(), &castsTo<T>, *c)) return nullptr;
  if constexpr (std::is_base_of_v<Component, T>)
    return static_cast<T*>(c);
  else
    return dynamic_cast<T*>(c);
}
Value encodeComponentRef(const Component* c);

template <class T>
struct Codec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr const char* name = "component";
  static bool decode(const Value& v, Handle<T>& out, DecodeContext& ctx) {
    bool isNull = false;
    GameObject* o = decodeObjectPath(v, ctx, isNull);
    if (isNull) {
      out = nullptr;
      return true;
    }
    if (!o) return false;
    auto* c = dynamic_cast<T*>(findComponentOfType(o, typeOf<T>()));
    if (!c) return ctx.fail("object \"" + v.toString() + "\" has no " + typeOf<T>().name);
    out = c;
    return true;
  }
  static Value encode(const Handle<T>& in) { return encodeComponentRef(in.get()); }
};

template <class X>
struct Codec<std::vector<X>> {
  static constexpr const char* name = "list";
  static bool decode(const Value& v, std::vector<X>& out, DecodeContext& ctx) {
    if (v.isNull()) {
      out.clear();
      return true;
    }
    if (!v.isList()) return ctx.fail(std::string("expected a list, got ") + v.toString());
    std::vector<X> tmp(v.asList().size());
    for (size_t i = 0; i < tmp.size(); ++i) {
      if (!Codec<X>::decode(v.asList()[i], tmp[i], ctx)) {
        ctx.error = "[" + std::to_string(i) + "] " + ctx.error;
        return false;
      }
    }
    out = std::move(tmp);
    return true;
  }
  static Value encode(const std::vector<X>& in) {
    Value::List l;
    l.reserve(in.size());
    for (const auto& x : in) l.push_back(Codec<X>::encode(x));
    return Value(std::move(l));
  }
};

// Records: plain structs registered with RT_RECORD, written as a map of their fields.
bool decodeRecord(const TypeInfo& type, void* self, const Value& v, DecodeContext& ctx);
Value encodeRecord(const TypeInfo& type, const void* self);

template <class R>
struct Codec<R, std::enable_if_t<std::is_class_v<R> && !std::is_base_of_v<Component, R> &&
                                 !HasOwnCodec<R>::value>> {
  static constexpr const char* name = "record";
  static bool decode(const Value& v, R& out, DecodeContext& ctx) {
    return decodeRecord(typeOf<R>(), &out, v, ctx);
  }
  static Value encode(const R& in) { return encodeRecord(typeOf<R>(), &in); }
};

// ---- The builder a class's RT_REFLECT body fills in. ----

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class C, class F>
  TypeBuilder& field(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<F>::name;
    f.set = [member](void* self, const Value& v, DecodeContext& ctx) {
      return Codec<F>::decode(v, self_(self)->*member, ctx);
    };
    f.get = [member](const void* self) {
      return Codec<F>::encode(self_(const_cast<void*>(self))->*member);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A value behind a getter and a setter (the setter may clamp).
  template <class C, class G, class S>
  TypeBuilder& property(const char* name, G (C::*getter)() const, void (C::*setter)(S)) {
    using F = std::remove_cvref_t<G>;
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<F>::name;
    f.set = [setter](void* self, const Value& v, DecodeContext& ctx) {
      F tmp{};
      if (!Codec<F>::decode(v, tmp, ctx)) return false;
      (self_(self)->*setter)(tmp);
      return true;
    };
    f.get = [getter](const void* self) {
      return Codec<F>::encode((self_(const_cast<void*>(self))->*getter)());
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A value scripts and scenarios may read but not set (a speed, a count).
  template <class C, class G>
  TypeBuilder& readOnly(const char* name, G (C::*getter)() const) {
    using F = std::remove_cvref_t<G>;
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<F>::name;
    f.set = [n = std::string(name)](void*, const Value&, DecodeContext& ctx) {
      return ctx.fail(n + " is read-only");
    };
    f.get = [getter](const void* self) {
      return Codec<F>::encode((self_(const_cast<void*>(self))->*getter)());
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A static member, settable and readable by name (the scene sets it when it loads).
  template <class F>
  TypeBuilder& staticField(const char* name, F* variable) {
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<F>::name;
    f.isStatic = true;
    f.set = [variable](void*, const Value& v, DecodeContext& ctx) {
      return Codec<F>::decode(v, *variable, ctx);
    };
    f.get = [variable](const void*) { return Codec<F>::encode(*variable); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class C>
  TypeBuilder& op(const char* name, void (C::*fn)()) {
    info_.ops.push_back(
        {name, ArgKind::None, [fn](Component& c, const Value&) { (cast(c).*fn)(); }});
    return *this;
  }
  template <class C, class A>
  TypeBuilder& op(const char* name, void (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    OpInfo o{name, argKindOf<Arg>(), nullptr};
    o.call = [fn, type = &info_, name](Component& c, const Value& v) {
      // A value of another kind would quietly turn into 0 or "": refuse it, naming the call.
      // No value at all (a button's click) still gives the parameter's default.
      if (!v.isNull() && !argFits<Arg>(v)) return refuseArgument(*type, name, argKindOf<Arg>(), v);
      (cast(c).*fn)(argFrom<Arg>(v));
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

  template <class C>
  TypeBuilder& routine(const char* name, Routine (C::*fn)()) {
    info_.routines.push_back({name, [fn](Component& c) { return (cast(c).*fn)(); }});
    return *this;
  }

 private:
  TypeInfo& info_;

  static T* self_(void* p) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(static_cast<Component*>(p));
    else
      return static_cast<T*>(p);
  }
  static T& cast(Component& c) { return static_cast<T&>(c); }

  template <class A>
  static constexpr ArgKind argKindOf() {
    if constexpr (std::is_same_v<A, bool>)
      return ArgKind::Bool;
    else if constexpr (std::is_same_v<A, int>)
      return ArgKind::Int;
    else if constexpr (std::is_same_v<A, float>)
      return ArgKind::Float;
    else if constexpr (std::is_same_v<A, std::string>)
      return ArgKind::String;
    else if constexpr (std::is_same_v<A, GameObject*>)
      return ArgKind::Object;
    else
      static_assert(sizeof(A) == 0, "bindable operations take int, float, string, bool or object");
  }
  template <class A>
  static bool argFits(const Value& v) {
    if constexpr (std::is_same_v<A, bool>)
      return v.isBool();
    else if constexpr (std::is_same_v<A, int> || std::is_same_v<A, float>)
      return v.isNumber();
    else if constexpr (std::is_same_v<A, std::string>)
      return v.isString();
    else
      return v.isObject();
  }
  template <class A>
  static A argFrom(const Value& v) {
    if constexpr (std::is_same_v<A, bool>)
      return v.isBool() ? v.asBool() : false;
    else if constexpr (std::is_same_v<A, int>)
      return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
    else if constexpr (std::is_same_v<A, float>)
      return v.isNumber() ? static_cast<float>(v.asNumber()) : 0.0f;
    else if constexpr (std::is_same_v<A, std::string>)
      return v.isString() ? v.asString() : std::string();
    else
      return v.isObject() ? v.asObject() : nullptr;
  }
};

// Fills a class's TypeInfo and adds it to the registry at start-up.
template <class T, class Base>
struct AutoRegister {
  // The base chain is trusted for casts: it may skip a class, never name one that is not a base.
  static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>,
                "RT_REFLECT names a base class that the class does not derive from");
  AutoRegister(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo& ti = TypeSlot<T>::info();
    ti.name = name;
    ti.registered = true;
    ti.isComponent = std::is_base_of_v<Component, T>;
    ti.hooks = hookMaskOf<T>();
    if constexpr (!std::is_void_v<Base>) ti.base = &typeOf<Base>();
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>)
      ti.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(ti);
    describe(b);
    Registry::add(&ti);
  }
};

#define RT_CONCAT_INNER(a, b) a##b
#define RT_CONCAT(a, b) RT_CONCAT_INNER(a, b)

#define RT_REFLECT(Type, Base)                                               \
  static void RT_CONCAT(rt_describe_, Type)(::rt::TypeBuilder<Type> & t);    \
  static const ::rt::AutoRegister<Type, Base> RT_CONCAT(rt_register_, Type)( \
      #Type, &RT_CONCAT(rt_describe_, Type));                                \
  static void RT_CONCAT(rt_describe_, Type)([[maybe_unused]] ::rt::TypeBuilder<Type> & t)

#define RT_RECORD(Type) RT_REFLECT(Type, void)

}  // namespace rt
