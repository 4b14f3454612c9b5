// Reflection for atomics: the ad layer's flags and statuses are written by network threads, so
// they are std::atomic, and scene files and scenarios still read and set them by name like any
// other field.
#pragma once

#include <atomic>

#include "platform/core/reflect.h"

namespace rt {

template <class X>
struct HasOwnCodec<std::atomic<X>> : std::true_type {};

template <class X>
struct Codec<std::atomic<X>> {
  static constexpr const char* name = Codec<X>::name;
  static bool decode(const Value& v, std::atomic<X>& out, DecodeContext& ctx) {
    X tmp{};
    if (!Codec<X>::decode(v, tmp, ctx)) return false;
    out.store(tmp);
    return true;
  }
  static Value encode(const std::atomic<X>& in) { return Codec<X>::encode(in.load()); }
};

}  // namespace rt
