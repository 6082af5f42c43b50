/*
 * Runs the game from the page's animation frames. Emscripten's callback is a plain function
 * without state, so RunInBrowser stores both functions in a static slot, which OneFrame reads on
 * each call and empties at the end.
 */
#include "app/BrowserLoop.h"

#include <emscripten.h>

#include <cstdio>
#include <utility>

namespace app {
namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<int()> end;
};

Loop& Current() {
  static Loop loop;
  return loop;
}

void OneFrame() {
  Loop& loop = Current();
  if (!loop.frame || loop.frame()) return;
  emscripten_cancel_main_loop();
  const int code = loop.end ? loop.end() : 0;
  // Dropped outside the functions themselves: what they hold (the game) goes now, in its order.
  Loop finished = std::exchange(loop, {});
  finished = {};
  std::printf("brondel: the game ended with code %d\n", code);
  EM_ASM({ if (Module.brondelEnded) Module.brondelEnded($0); }, code);
}

}  // namespace

void HandOutToPage(const std::string& file) {
  EM_ASM({ if (Module.brondelHandOut) Module.brondelHandOut(UTF8ToString($0)); }, file.c_str());
}

void RunInBrowser(std::function<bool()> frame, std::function<int()> end, int animationFrames) {
  Current() = Loop{std::move(frame), std::move(end)};
  emscripten_set_main_loop(OneFrame, 0, 0);
  // Must follow emscripten_set_main_loop, because the timing applies to a loop that already
  // exists.
  emscripten_set_main_loop_timing(EM_TIMING_RAF, animationFrames);
}

}  // namespace app
