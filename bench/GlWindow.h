// The window both yardsticks of the frame benchmarks draw into: SDL video and a GL 3.3 core
// context, double-buffered with a depth buffer, as the game asks for its own window.
#pragma once

#include <SDL.h>

#include <cstdio>

// Opens the window and makes its context current; on failure says why under `who` and gives null.
inline SDL_Window* OpenGlWindow(const char* who, int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "%s: %s\n", who, SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window =
      SDL_CreateWindow(who, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
  if (!window || !SDL_GL_CreateContext(window)) {
    std::fprintf(stderr, "%s: %s\n", who, SDL_GetError());
    return nullptr;
  }
  return window;
}
