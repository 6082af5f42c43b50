// The floor of a frame's cost on this machine's GL: per frame, one clear and one full-screen
// textured quad into the window, then the swap, as little as any frame of the game can do. It
// prints the CPU milliseconds each frame cost the process (with LP_NUM_THREADS=0 llvmpipe
// rasterises on the calling thread, so that is the whole frame), which the whole-run benchmark
// sets beside the game's own at the same size.
//   floor_frame WIDTH HEIGHT [FRAMES]
#include <SDL.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "GlWindow.h"

namespace {
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

GLuint Compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

constexpr const char* kVertex = R"(#version 330 core
const vec2 corners[4] = vec2[](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1));
out vec2 uv;
void main() {
  uv = corners[gl_VertexID] * 0.5 + 0.5;
  gl_Position = vec4(corners[gl_VertexID], 0, 1);
})";
constexpr const char* kFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D picture;
out vec4 colour;
void main() { colour = texture(picture, uv); })";
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: floor_frame WIDTH HEIGHT [FRAMES]\n");
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  const int frames = argc > 3 ? std::atoi(argv[3]) : 120;
  if (width <= 0 || height <= 0 || frames <= 0) {
    std::fprintf(stderr, "floor_frame: bad size\n");
    return 1;
  }
  SDL_Window* window = OpenGlWindow("floor_frame", width, height);
  if (!window) return 1;
  SDL_GL_SetSwapInterval(0);

  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::fprintf(stderr, "floor_frame: the shaders did not link\n");
    return 1;
  }
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  // A picture the size of the screen, as the game's court backdrop would be.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

  std::vector<double> costs;
  costs.reserve(frames);
  for (int i = 0; i < frames + 10; ++i) {
    const double before = ProcessCpuMs();
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);
    glFinish();
    if (i >= 10) costs.push_back(ProcessCpuMs() - before);  // the first frames compile and settle
  }
  std::sort(costs.begin(), costs.end());
  auto at = [&](double p) {
    const std::size_t rank =
        std::clamp<std::size_t>(static_cast<std::size_t>(p * costs.size() + 0.999999), 1, costs.size());
    return costs[rank - 1];
  };
  std::printf("floor %dx%d cpu ms p50 %.3f p95 %.3f over %d frames\n", width, height, at(0.5), at(0.95),
              frames);
  SDL_GL_DeleteContext(SDL_GL_GetCurrentContext());
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
