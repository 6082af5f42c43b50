#include "engine/audio/AlsaMessages.h"

#include <dlfcn.h>

namespace engine {
#ifndef __EMSCRIPTEN__
namespace {
// The shape of ALSA's snd_lib_error_handler_t.
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);
}  // namespace
#endif

void SilenceAlsaMessages() {
#ifndef __EMSCRIPTEN__  // the browser's sound has no ALSA to quieten
  // Kept open for the run: the handler is ALSA's state and SDL opens the same library again.
  static void* const library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  if (auto set = reinterpret_cast<SetErrorHandler>(::dlsym(library, "snd_lib_error_set_handler")))
    set(&DropAlsaMessage);
#endif
}

}  // namespace engine
