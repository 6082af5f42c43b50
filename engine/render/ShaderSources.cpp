#include "engine/render/ShaderSources.h"

namespace engine::shaders {

const char* const LitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

// Lighting happens in linear light and the result goes back to sRGB for the screen, so the
// falloff of the light across a ball looks like a ball and not like a poster. What depends on
// uniforms only (the light's direction and its colours in linear light) comes in ready-made: a
// software rasteriser would otherwise work it out again for every pixel.
const char* const LitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform bool uUnlit;
uniform bool uTransparent;
uniform vec3 uToLight;      // unit vector towards the light
uniform vec3 uLightLinear;  // light colour, linear
uniform vec3 uAmbientLinear;
uniform vec3 uCameraPosition;
uniform float uSpecular;
uniform float uShininess;
uniform float uRim;
uniform float uEmission;
out vec4 fragColor;

vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toScreen(vec3 c) { return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)); }

void main() {
  vec4 base = uColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
  float alpha = uTransparent ? base.a : 1.0;
  if (uUnlit) {
    fragColor = vec4(base.rgb, alpha);
    return;
  }
  vec3 albedo = toLinear(base.rgb);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = uToLight;
  vec3 v = normalize(uCameraPosition - vWorld);
  vec3 h = normalize(l + v);
  vec3 light = uLightLinear;
  // Sky from above, a darker bounce from the floor below.
  vec3 ambient = uAmbientLinear * mix(0.55, 1.0, n.y * 0.5 + 0.5);
  float diffuse = max(dot(n, l), 0.0);
  float highlight = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), uShininess) : 0.0;
  // Cubed by hand: pow is a log and an exp per pixel on a software rasteriser.
  float edge = 1.0 - max(dot(n, v), 0.0);
  float rim = edge * edge * edge;
  vec3 color = albedo * (ambient + light * diffuse)
             + light * (uSpecular * highlight)
             + (ambient + light * 0.5) * (uRim * rim)
             + albedo * uEmission;
  fragColor = vec4(toScreen(color), alpha);
}
)";

const char* const ShadowVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform float uRadius;
out vec2 vLocal;
void main() {
  vLocal = aCorner;
  gl_Position = uViewProjection * vec4(uCenter + vec3(aCorner.x, 0.0, aCorner.y) * uRadius, 1.0);
}
)";

const char* const ShadowFragment = R"(#version 330 core
in vec2 vLocal;
uniform float uAlpha;
uniform float uSoftness;
out vec4 fragColor;
void main() {
  float d = length(vLocal);
  float a = uAlpha * (1.0 - smoothstep(1.0 - uSoftness, 1.0, d));
  fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

const char* const ParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const ParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float glow = 1.0 - smoothstep(0.15, 1.0, length(vCorner));
  fragColor = vec4(vColor.rgb, vColor.a * glow);
}
)";

const char* const UiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const UiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
}
)";

// One triangle that covers the whole viewport, its corners made from the vertex index.
const char* const CopyVertex = R"(#version 330 core
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// The frame's pixel under each window pixel, as it is: no filtering, no flip.
const char* const CopyFragment = R"(#version 330 core
uniform sampler2D uFrame;
out vec4 fragColor;
void main() {
  fragColor = texelFetch(uFrame, ivec2(gl_FragCoord.xy), 0);
}
)";

}  // namespace engine::shaders
