/*
 * Opens libcurl by hand and fills a table of function pointers from it. The first call to
 * library() runs openLibrary under a once flag; that opens the shared library, looks up each
 * function by name, then runs libcurl's global start-up through a pointer it has just found. A
 * failure at any of these steps leaves the stored pointer null.
 */
#include "platform/http/curl_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/core/log.h"

namespace rt::curl {
namespace {

// The library's name with its ABI version: the one the headers describe.
constexpr const char* kSoname = "libcurl.so.4";

template <class Function>
bool lookUp(void* handle, const char* name, Function& out, std::string& missing) {
  // The pointer passed in fixes the type of the cast, so it must be declared from the header's own
  // function. A missing name joins the list and the search goes on, so one log line can name
  // several, as in "curl_url, curl_free".
  out = reinterpret_cast<Function>(dlsym(handle, name));
  if (!out) missing += std::string(missing.empty() ? "" : ", ") + name;
  return out != nullptr;
}

const Library* openLibrary() {
  // RTLD_NOW resolves every symbol here, so a broken dependency fails at this line and not in the
  // middle of a request.
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    Log::error(std::string("HTTP: cannot open ") + kSoname + " (" + (why ? why : "unknown") +
               "), nothing will be fetched");
    return nullptr;
  }
  // Static, because callers keep the returned pointer after this function ends.
  static Library lib;
  std::string missing;
  decltype(&::curl_global_init) globalInit = nullptr;
  lookUp(handle, "curl_global_init", globalInit, missing);
  lookUp(handle, "curl_easy_init", lib.easy_init, missing);
  lookUp(handle, "curl_easy_cleanup", lib.easy_cleanup, missing);
  lookUp(handle, "curl_easy_setopt", lib.easy_setopt, missing);
  lookUp(handle, "curl_easy_perform", lib.easy_perform, missing);
  lookUp(handle, "curl_easy_getinfo", lib.easy_getinfo, missing);
  lookUp(handle, "curl_easy_strerror", lib.easy_strerror, missing);
  lookUp(handle, "curl_url", lib.url, missing);
  lookUp(handle, "curl_url_cleanup", lib.url_cleanup, missing);
  lookUp(handle, "curl_url_set", lib.url_set, missing);
  lookUp(handle, "curl_url_get", lib.url_get, missing);
  lookUp(handle, "curl_url_strerror", lib.url_strerror, missing);
  lookUp(handle, "curl_free", lib.free, missing);
  // The handle stays open for the rest of the run: libcurl and its TLS library are not made to
  // be unloaded, and the functions above point into it.
  if (!missing.empty()) {
    Log::error(std::string("HTTP: ") + kSoname + " lacks " + missing + ", nothing will be fetched");
    return nullptr;
  }
  // Runs only after the check above: until then globalInit or easy_strerror may be null.
  if (const CURLcode rc = globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    Log::error(std::string("HTTP: libcurl did not start (") + lib.easy_strerror(rc) +
               "), nothing will be fetched");
    return nullptr;
  }
  return &lib;
}

}  // namespace

const Library* library() {
  static std::once_flag once;
  static const Library* lib = nullptr;
  std::call_once(once, [] { lib = openLibrary(); });
  return lib;
}

}  // namespace rt::curl
