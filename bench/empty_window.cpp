// The yardstick for the game's start-up: the least a program of ours does to put a frame on the
// screen (SDL video, a GL 3.3 core context on a 540×960 window, one clear, one swap). It prints
// the steady-clock moment of that first presented frame, which the whole-run benchmark compares
// with the game's first frame and its first title frame from the same launch moment.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "GlWindow.h"

namespace {
long long SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
const long long startStamp = SteadyNanos();
}  // namespace

int main(int argc, char** argv) {
  int width = 540, height = 960;
  if (argc == 3) {
    width = std::atoi(argv[1]);
    height = std::atoi(argv[2]);
  }
  SDL_Window* window = OpenGlWindow("empty_window", width, height);
  if (!window) return 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  const long long presented = SteadyNanos();
  std::printf("start %lld ns\nfirst frame %lld ns (%.1f ms)\n", startStamp, presented,
              static_cast<double>(presented - startStamp) / 1e6);
  SDL_GL_DeleteContext(SDL_GL_GetCurrentContext());
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
