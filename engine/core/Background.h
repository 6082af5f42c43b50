#pragma once

#include <future>
#include <type_traits>
#include <utility>

namespace engine {

// Work a frame should not wait for (decoding, opening a device, loading a library): on a worker
// thread of its own on the desktop. The browser build has no worker threads, so there the work is
// done at once by the caller and the future it gets is already ready: every "is it done yet"
// check keeps its meaning.
template <class Work>
std::future<std::invoke_result_t<std::decay_t<Work>>> InBackground(Work&& work) {
#ifdef __EMSCRIPTEN__
  std::packaged_task<std::invoke_result_t<std::decay_t<Work>>()> task(std::forward<Work>(work));
  auto done = task.get_future();
  task();
  return done;
#else
  return std::async(std::launch::async, std::forward<Work>(work));
#endif
}

}  // namespace engine
