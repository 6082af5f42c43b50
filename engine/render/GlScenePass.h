#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlMeshCache.h"
#include "engine/render/GlObjects.h"
#include "engine/render/GlQuadIndices.h"
#include "engine/render/GlTextureCache.h"
#include "engine/render/SceneContents.h"

namespace engine {
class Camera;
class MeshRenderer;
}  // namespace engine

namespace engine::gl {

// Draws what one camera sees: opaque meshes, blob shadows on the floor, transparent meshes far
// to near, then particle bursts.
class ScenePass {
 public:
  bool Init(std::string& error);
  // viewport: the camera's rectangle in framebuffer pixels; wholeFrame when it is all of it.
  void DrawCamera(const Camera& camera, const SceneContents& contents, glm::ivec4 viewport, bool wholeFrame,
                  MeshCache& meshes, TextureCache& textures);
  int lastDrawCalls() const { return drawCalls_; }

 private:
  struct LitUniforms {
    GLint model, normalMatrix, viewProjection, color, unlit, transparent, toLight, lightLinear, ambientLinear,
        cameraPosition, specular, shininess, rim, emission;
  };
  struct ParticleVertex {
    glm::vec3 position;
    glm::vec2 corner;
    glm::vec4 color;
  };

  void DrawMesh(const MeshRenderer& renderer, MeshCache& meshes, TextureCache& textures);
  void DrawShadows(const Camera& camera, const SceneContents& contents, const glm::mat4& viewProjection);
  void DrawParticles(const Camera& camera, const SceneContents& contents, const glm::mat4& viewProjection);

  Program lit_;
  LitUniforms litU_{};
  Program shadow_;
  GLint shadowViewProjection_ = -1, shadowCenter_ = -1, shadowRadius_ = -1, shadowAlpha_ = -1,
        shadowSoftness_ = -1;
  VertexArray shadowQuad_;
  Buffer shadowCorners_;
  QuadIndices shadowIndices_;
  Program particle_;
  GLint particleViewProjection_ = -1;
  VertexArray particleVao_;
  Buffer particleVertices_;
  QuadIndices particleIndices_;
  std::vector<ParticleVertex> particleScratch_;
  std::vector<std::pair<float, const MeshRenderer*>> opaqueScratch_;
  std::vector<std::pair<float, const MeshRenderer*>> transparentScratch_;
  int drawCalls_ = 0;
};

}  // namespace engine::gl
