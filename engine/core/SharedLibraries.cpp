/*
 * Opens libraries with dlopen and searches their handles in the order of opening, leaving the
 * reason for a failure in error_; under Emscripten both calls are stubs.
 */
#include "engine/core/SharedLibraries.h"

#include <dlfcn.h>

namespace engine {

#ifdef __EMSCRIPTEN__
// Linked in (see BRONDEL_RESOLVE_CALL): nothing to open, nothing to look up.
bool SharedLibraries::Open(std::initializer_list<const char*>) {
  return true;
}

void* SharedLibraries::Find(const char* name) {
  error_ = std::string("no library is loaded at run time in this build: ") + name;
  return nullptr;
}
#else

bool SharedLibraries::Open(std::initializer_list<const char*> sonames) {
  for (const char* soname : sonames) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror may return null, and building a string from a null pointer is undefined, hence the
      // fallback text.
      const char* why = dlerror();
      error_ = std::string("cannot load ") + soname + ": " + (why ? why : "not found");
      return false;
    }
    // Handles gathered before a later soname fails stay here, so Find still searches them.
    handles_.push_back(handle);
  }
  return true;
}

void* SharedLibraries::Find(const char* name) {
  for (void* handle : handles_)
    if (void* symbol = dlsym(handle, name)) return symbol;
  error_ = std::string("the libraries lack ") + name;
  return nullptr;
}
#endif

}  // namespace engine
