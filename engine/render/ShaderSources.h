#pragma once

namespace engine::shaders {

// GLSL 3.30 core. Picture rows are uploaded from the top, so every shader samples at
// (u, 1 - v): uv (0, 0) is the bottom left of a picture, as meshes and the UI expect.
extern const char* const LitVertex;
extern const char* const LitFragment;
extern const char* const ShadowVertex;
extern const char* const ShadowFragment;
extern const char* const ParticleVertex;
extern const char* const ParticleFragment;
extern const char* const UiVertex;
extern const char* const UiFragment;
extern const char* const CopyVertex;
extern const char* const CopyFragment;

}  // namespace engine::shaders
