// The simulated ad network's and consent form's settings files.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz_common.h"
#include "platform/ads/simulated/simulated_ad_network.h"
#include "platform/consent/simulated/simulated_consent_service.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id keeps parallel fuzzing processes off each other's file; being static, the path
  // is built once and reused by later inputs.
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("roadtest-fuzz-settings-" + std::to_string(getpid()) + ".json");
  {
    // The inner scope closes and flushes the stream before the loaders run; trunc drops the tail
    // of a longer previous input.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  rt::ads::loadSimulatedAdSettings(file);
  rt::consent::loadSimulatedConsentSettings(file);
  return 0;
}
