// libcurl, opened when the game first needs it: at its first request or the first address it
// checks. A run that fetches nothing (the headless examiner, a scenario, most tests) never loads
// libcurl nor the TLS, Kerberos, LDAP and other libraries that come with it.
//
// The curl headers give the types and constants; the functions are looked up in the library at
// run time, by their names and with the types the headers declare.
#pragma once

#include <curl/curl.h>

namespace rt::curl {

struct Library {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_strerror) url_strerror;
  decltype(&::curl_free) free;
};

// The library, opened and initialised (curl_global_init) by the first call from any thread and
// kept for the rest of the run. Null when it cannot be opened or lacks a function; that is
// logged once, and every later call gives null again without trying anew.
const Library* library();

}  // namespace rt::curl
