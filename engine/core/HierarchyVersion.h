#pragma once

#include <cstdint>

#include "engine/core/ThreadAffinity.h"

namespace engine {

// Moves whenever an object is made, destroyed, re-parented or switched on or off, a component is
// added, destroyed or switched, or a scene comes or goes: whatever was gathered from the objects
// before it moved (the UI's layout, say) may name objects that changed since. Main thread only.
namespace detail {
inline std::uint64_t hierarchyVersion = 0;
}
inline std::uint64_t HierarchyVersion() {
  return detail::hierarchyVersion;
}
inline void HierarchyChanged() {
  CheckMainThread("a change to the objects or scenes");
  ++detail::hierarchyVersion;
}

}  // namespace engine
