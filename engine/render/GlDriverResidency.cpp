#include "engine/render/GlDriverResidency.h"

#ifdef BRONDEL_SANITIZE
#include <dlfcn.h>
#include <link.h>

#include <string_view>
#endif

namespace engine {

void KeepGlDriverLoaded() {
#ifdef BRONDEL_SANITIZE
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        // RTLD_NOLOAD only takes another reference to what is loaded; NODELETE keeps it.
        if (name.ends_with("_dri.so")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace engine
