/*
 * Compares the calling thread's id with the one recorded at static initialisation, and aborts with
 * a line on stderr when a rule is broken.
 */
#include "engine/core/ThreadAffinity.h"

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {
// Dynamic initialisation runs on the thread that starts the program, before main.
const std::thread::id mainThread = std::this_thread::get_id();

[[noreturn]] void Violated(const char* what, const char* rule) {
  std::fprintf(stderr, "fatal: %s %s\n", what, rule);
  std::fflush(stderr);
  std::abort();
}
}  // namespace

bool OnMainThread() {
  return std::this_thread::get_id() == mainThread;
}

void CheckMainThread(const char* what) {
  if (!OnMainThread()) Violated(what, "is for the main thread only and was called on another");
}

void CheckNotOn(const std::thread& thread, const char* what) {
  // A thread never started or already joined passes: there is nothing left to wait for.
  if (thread.joinable() && std::this_thread::get_id() == thread.get_id())
    Violated(what, "was called on the very thread it would wait for");
}

}  // namespace engine
