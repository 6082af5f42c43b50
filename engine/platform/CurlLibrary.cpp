/*
 * Opens libcurl at run time, fills the table of its calls and initialises it, leaving a reason in
 * `error` on failure.
 */
#include "engine/platform/CurlLibrary.h"

#include <string>

#include "engine/core/SharedLibraries.h"

namespace engine::curl {

const Calls* Load(std::string& error) {
  return LoadCallsOnce<Calls>(error, [](SharedLibraries& libraries, Calls& calls) {
    // The soname of every libcurl since 7.16.
    if (!libraries.Open({"libcurl.so.4"})) return false;
    // Must precede curl_global_init, which is itself called through this table.
    BRONDEL_CURL_CALLS(BRONDEL_RESOLVE_CALL)
    const CURLcode code = calls.curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK)
      return libraries.Fail(std::string("curl_global_init: ") + calls.curl_easy_strerror(code));
    return true;
  });
}

}  // namespace engine::curl
