// One flag of a slot's flag pair (primary / fallback network, or medium / low banner tier).
// Exactly one flag of a pair is true at any time, and it names what the slot's next load and show
// use. The pair is one atomic value underneath: setting either flag sets its partner to the
// opposite, so no thread ever sees both flags true, or both false, whichever thread moves the
// slot.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/core/reflect.h"

class TierFlag {
 public:
  // The shared value of a pair: true while its first flag is the true one.
  class Pair {
   public:
    constexpr explicit Pair(bool firstStartsTrue) : first_(firstStartsTrue) {}
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

   private:
    friend class TierFlag;
    std::atomic<bool> first_;
  };

  constexpr TierFlag(Pair& pair, bool isFirst) : pair_(pair), isFirst_(isFirst) {}
  TierFlag(const TierFlag&) = delete;

  operator bool() const { return pair_.first_.load() == isFirst_; }
  TierFlag& operator=(bool on) {
    pair_.first_.store(on == isFirst_);
    return *this;
  }

 private:
  Pair& pair_;
  const bool isFirst_;
};

namespace rt {
template <>
struct HasOwnCodec<TierFlag> : std::true_type {};
template <>
struct Codec<TierFlag> {
  static constexpr const char* name = "bool";
  static bool decode(const Value& v, TierFlag& out, DecodeContext& ctx) {
    bool on = false;
    if (!Codec<bool>::decode(v, on, ctx)) return false;
    out = on;
    return true;
  }
  static Value encode(const TierFlag& in) { return Codec<bool>::encode(static_cast<bool>(in)); }
};
}  // namespace rt
