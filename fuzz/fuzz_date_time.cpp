// Date-time texts as the store keeps them (the daily rewards read them back).
#include "fuzz_common.h"
#include "platform/clock/date_time.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = rt::parseRoundTrip(rt::fuzz::text(data, size));
  if (!parsed) return 0;
  // Whatever reads as a time writes as a text that reads back as the same time.
  const std::string written = rt::formatRoundTrip(*parsed);
  const auto again = rt::parseRoundTrip(written);
  if (!again || !(*again == *parsed))
    rt::fuzz::broken("a parsed time does not survive a round trip");
  return 0;
}
