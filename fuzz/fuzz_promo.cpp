// What a promotion entry brings from outside: the link text (checked before it is opened), the
// addresses of its picture and link, and the picture's bytes.
#include "fuzz_common.h"
#include "platform/core/app.h"
#include "platform/http/http.h"
#include "platform/http/http_address.h"
#include "platform/http/picture_decode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = rt::fuzz::text(data, size);
  if (auto url = rt::openableUrl(text)) {
    // What was accepted must pass again as it is: the opener is handed exactly this string.
    if (rt::openableUrl(*url) != url) rt::fuzz::broken("openableUrl is not idempotent");
  }
  rt::HttpSettings s;
  s.assetDir = ROADTEST_ASSET_DIR;
  s.localFiles = s.assetDir / "promo";
  rt::resolveHttpTarget(text, s);
  std::string error;
  rt::decodePicture(text, 512, "fuzz.png", error);
  return 0;
}
