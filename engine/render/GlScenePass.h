#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlMeshCache.h"
#include "engine/render/GlObjects.h"
#include "engine/render/GlQuadIndices.h"
#include "engine/render/GlStillPicture.h"
#include "engine/render/GlTextureCache.h"
#include "engine/render/SceneContents.h"

namespace engine {
class Camera;
class MeshRenderer;
}  // namespace engine

namespace engine::gl {

// Draws what one camera sees: opaque meshes, blob shadows on the floor, transparent meshes far
// to near, then particle bursts. With useStills, a camera that clears to its colour keeps its
// static opaque meshes in a still picture (see StillPicture) that each frame starts from.
class ScenePass {
 public:
  bool Init(std::string& error);
  // viewport: the camera's rectangle in framebuffer pixels; wholeFrame when it is all of it;
  // framebuffer: the size of what is drawn into.
  void DrawCamera(const Camera& camera, const SceneContents& contents, glm::ivec4 viewport, bool wholeFrame,
                  MeshCache& meshes, TextureCache& textures, bool useStills = false,
                  glm::ivec2 framebuffer = {0, 0});
  // Lets go the still pictures of cameras not drawn since the last call.
  void ReleaseUnusedStills();
  int lastDrawCalls() const { return drawCalls_; }
  // Indices drawn for the last camera's meshes.
  long lastIndices() const { return indices_; }
  // The last camera's frame started from its still picture.
  bool lastDrawnFromStill() const { return fromStill_; }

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

  struct CameraStill {
    const Camera* camera = nullptr;  // compared, never followed
    bool used = false;
    StillPicture picture;
  };

  void DrawMesh(const MeshRenderer& renderer, MeshCache& meshes, TextureCache& textures);
  // The mesh itself or the coarser version its size on screen calls for (see Mesh::coarser).
  const MeshPtr& DetailFor(const Mesh& mesh, const MeshPtr& full, const glm::mat4& model) const;
  // How this frame uses the camera's still picture: not at all, copied in, or taken from this
  // frame once its still meshes are drawn (what it shows stayed the same since the frame before).
  // The static meshes go to stillScratch_ unless None, the others stay in opaqueScratch_.
  enum class StillUse { None, Copy, Take };
  StillUse PrepareStill(const Camera& camera, const glm::mat4& viewProjection, const SceneContents& contents,
                        glm::ivec4 viewport, glm::ivec2 framebuffer);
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
  std::vector<std::pair<float, const MeshRenderer*>> stillScratch_;
  StillPicture::Content askedScratch_;
  std::vector<CameraStill> stills_;
  int drawCalls_ = 0;
  long indices_ = 0;
  bool fromStill_ = false;
  glm::vec3 eye_{0.0f};
  glm::vec3 forward_{0.0f, 0.0f, 1.0f};
  float focalPixels_ = 0.0f;
};

}  // namespace engine::gl
