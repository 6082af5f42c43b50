#pragma once

namespace engine {

// Mesa unloads its driver when the last GL display closes, and whatever the driver allocated
// once for the whole process then looks leaked to the leak checker of a sanitized build (its
// owners went with the driver's data). Keeping every loaded "*_dri.so" resident until the
// process ends leaves those allocations reachable, so the leak check stays strict about ours.
// Called once a GL context exists; does nothing outside sanitized builds.
void KeepGlDriverLoaded();

}  // namespace engine
