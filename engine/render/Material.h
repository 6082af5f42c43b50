#pragma once

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace engine {

// How a mesh looks. Colours are in the usual (sRGB) values a designer picks; the lit shader
// turns them linear for the light and back for the screen.
struct Material {
  glm::vec4 color{1.0f};     // multiplied with the texture; alpha counts only when transparent
  TexturePtr texture;        // null: plain colour
  bool transparent = false;  // alpha-blended, drawn after everything opaque, far to near
  bool unlit = false;        // shows colour × texture as is (signs, screens, glow)
  float emission = 0.0f;     // 0..1: how much of the colour shines without light
  float specular = 0.35f;    // strength of the highlight
  float shininess = 32.0f;   // highlight tightness (Blinn-Phong exponent)
  float rim = 0.15f;         // soft light along the silhouette, so round things read as round
  bool doubleSided = false;  // draw back faces too (nets, thin signs)
};

}  // namespace engine
