#pragma once

// The typed wrappers curl puts around curl_easy_setopt and curl_easy_getinfo are macros, which
// would take over the calls through our table.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <string>

#include "engine/core/SharedLibraries.h"

namespace engine::curl {

// The libcurl calls HttpClient makes. libcurl and the thirty-odd libraries it pulls in (TLS,
// HTTP/2, SSH, LDAP, Kerberos, IDN, compression) are opened at the first request, or earlier on
// a worker thread when asked, rather than with the game before its first line runs; and they
// stay out of the program's global symbol scope, which every later library load searches.
#define BRONDEL_CURL_CALLS(X) \
  X(curl_global_init)         \
  X(curl_easy_init)           \
  X(curl_easy_setopt)         \
  X(curl_easy_getinfo)        \
  X(curl_easy_cleanup)        \
  X(curl_easy_strerror)       \
  X(curl_multi_init)          \
  X(curl_multi_setopt)        \
  X(curl_multi_add_handle)    \
  X(curl_multi_remove_handle) \
  X(curl_multi_perform)       \
  X(curl_multi_info_read)     \
  X(curl_multi_poll)          \
  X(curl_multi_cleanup)       \
  X(curl_multi_strerror)      \
  X(curl_slist_append)        \
  X(curl_slist_free_all)

struct Calls {
  BRONDEL_CURL_CALLS(BRONDEL_CALL_POINTER)
};

// libcurl, loaded and initialised once for the whole run (safe from any thread; a second caller
// waits for the first); null with the reason when it or one of the calls is missing.
const Calls* Load(std::string& error);

}  // namespace engine::curl
