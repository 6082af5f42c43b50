#pragma once

#include <string>

#include "engine/render/GlObjects.h"

namespace engine::gl {

// Compiles and links a vertex and a fragment shader; an empty handle and the compiler's words in
// `error` when either fails.
Program BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace engine::gl
