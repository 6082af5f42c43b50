/*
 * Opens shared libraries by soname with dlopen and looks calls up across them in the order they
 * were opened, keeping the reason for the last failure.
 */
#include "engine/core/SharedLibraries.h"

#include <dlfcn.h>

namespace engine {

bool SharedLibraries::Open(std::initializer_list<const char*> sonames) {
  for (const char* soname : sonames) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror() clears its message once read, so it is called just once.
      const char* why = dlerror();
      error_ = std::string("cannot load ") + soname + ": " + (why ? why : "not found");
      return false;
    }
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

}  // namespace engine
