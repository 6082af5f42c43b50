#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

// Libraries opened by soname at their first use instead of being linked, and the calls looked up
// in them. They are opened local to us (their symbols stay out of the program's global scope)
// and kept for the rest of the run.
class SharedLibraries {
 public:
  // Opens every one in turn; false, with the reason in error(), at the first one missing.
  bool Open(std::initializer_list<const char*> sonames);
  // The call of that name in the first library that has it; null, with the reason, when none does.
  void* Find(const char* name);
  // For a library that loaded but refused to start: keeps the reason, and is false.
  bool Fail(std::string reason) {
    error_ = std::move(reason);
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  std::vector<void*> handles_;
  std::string error_;
};

// A field of a table of calls: a pointer named and typed after the library's own declaration.
// Expanded by a list of calls, e.g. `BRONDEL_CURL_CALLS(BRONDEL_CALL_POINTER)` inside the struct.
#define BRONDEL_CALL_POINTER(name) decltype(&::name) name = nullptr;

// Fills the field `name` of `calls` from `libraries`, the two parameters of LoadCallsOnce's
// `resolve`; false from it when the call is missing.
#ifdef __EMSCRIPTEN__
// The browser build links its libraries into the program: Open has nothing to load, and a call is
// the library's own function.
#define BRONDEL_RESOLVE_CALL(name) \
  (void)libraries;                 \
  calls.name = &::name;
#else
#define BRONDEL_RESOLVE_CALL(name)                                            \
  calls.name = reinterpret_cast<decltype(calls.name)>(libraries.Find(#name)); \
  if (!calls.name) return false;
#endif

// A table of calls filled once for the whole run, on first use from any thread: `resolve(libraries,
// calls)` opens the libraries and looks the calls up, and may start the library (false through
// `libraries.Fail(reason)` when that fails). Null, with the reason, when that failed; the failure
// is logged once, on the first use.
template <class Calls, class Resolve>
const Calls* LoadCallsOnce(std::string& error, Resolve&& resolve) {
  struct Table {
    Calls calls;
    std::string error;
    bool ok = false;
  };
  static const Table table = [&] {
    Table t;
    SharedLibraries libraries;
    t.ok = resolve(libraries, t.calls);
    t.error = libraries.error();
    if (!t.ok) {
      if (t.error.empty()) t.error = "the library did not start";
      Log::Error(t.error);
    }
    return t;
  }();
  if (!table.ok) {
    error = table.error;
    return nullptr;
  }
  return &table.calls;
}

}  // namespace engine
