#pragma once

#include <thread>

namespace engine {

// What is made for one thread checks that it is called there: a call from another thread stops
// the program at once, naming what was called, where it would otherwise race or deadlock without
// a trace. The checks stay on in every build; one is a compare of two thread ids.

// The thread the program started on, which runs the frame loop and owns every object and scene.
bool OnMainThread();
// Stops the program unless called on the main thread; `what` names the caller.
void CheckMainThread(const char* what);
// Stops the program when called on `thread`, e.g. a worker's own thread asked to wait for itself.
void CheckNotOn(const std::thread& thread, const char* what);

}  // namespace engine
