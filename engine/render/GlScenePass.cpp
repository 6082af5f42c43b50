/*
 * Draws one camera's view with OpenGL in a fixed order: opaque meshes, disks of shadow on the
 * floor, transparent meshes, then particles. Init builds the programs and buffers and must succeed
 * before DrawCamera is called. DrawCamera sorts the visible meshes into scratch lists that are
 * refilled on each call, and leaves the eye, forward axis and focal length in members for
 * DetailFor to read. PrepareStill may move static opaque meshes to a list of their own, so that a
 * picture of them can be taken once and copied in later frames. ReleaseUnusedStills relies on the
 * marks set there to drop pictures no longer asked for.
 */
#include "engine/render/GlScenePass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlProgram.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/ShaderSources.h"

namespace engine::gl {
namespace {

// The mask holds one bit for each layer from 0 to 31: a mask of 5 shows layers 0 and 2 and hides
// layer 1. Layers outside that range have no bit and count as visible, which also keeps the shift
// within the width of the mask.
bool Visible(const Camera& camera, const Component& c) {
  const int layer = c.gameObject().layer();
  return layer < 0 || layer > 31 || ((camera.cullingMask >> layer) & 1u) != 0;
}

// Shared by the shadow quad and the particles. Both index it as four vertices and six indices per
// quad, so the order here has to fit what QuadIndices builds.
const glm::vec2 Corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// sRGB-ish colour to linear light, as the lit shader's toLinear does it.
glm::vec3 ToLinear(glm::vec3 c) {
  // Negative channels are cut to 0 first, since a fractional power of a negative number is NaN. A
  // channel of 0.5 becomes about 0.22.
  return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f));
}

}  // namespace

// Needs a current GL context. It stops at the first program that fails to build and returns false,
// with the later programs and buffers not made.
bool ScenePass::Init(std::string& error) {
  lit_ = BuildProgram(shaders::LitVertex, shaders::LitFragment, error);
  if (!lit_) return false;
  const GLuint p = lit_.id();
  auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
  // Filled by position, so the names must follow the order of the fields in LitUniforms. All are
  // GLint, so two swapped entries would still compile and send values to the wrong uniforms.
  litU_ = {at("uModel"),         at("uNormalMatrix"),   at("uViewProjection"), at("uColor"),
           at("uUnlit"),         at("uTransparent"),    at("uToLight"),        at("uLightLinear"),
           at("uAmbientLinear"), at("uCameraPosition"), at("uSpecular"),       at("uShininess"),
           at("uRim"),           at("uEmission")};
  // glUniform calls act on the program in use, so it is bound before the sampler is set. Unit 0
  // matches the GL_TEXTURE0 that DrawCamera makes active before meshes are drawn.
  glUseProgram(p);
  glUniform1i(at("uTexture"), 0);

  shadow_ = BuildProgram(shaders::ShadowVertex, shaders::ShadowFragment, error);
  if (!shadow_) return false;
  shadowViewProjection_ = glGetUniformLocation(shadow_.id(), "uViewProjection");
  shadowCenter_ = glGetUniformLocation(shadow_.id(), "uCenter");
  shadowRadius_ = glGetUniformLocation(shadow_.id(), "uRadius");
  shadowAlpha_ = glGetUniformLocation(shadow_.id(), "uAlpha");
  shadowSoftness_ = glGetUniformLocation(shadow_.id(), "uSoftness");
  shadowQuad_ = MakeVertexArray();
  shadowCorners_ = MakeBuffer();
  // The vertex array records the attribute layout and the index buffer bound while it is current.
  // DrawShadows therefore binds only this object before drawing.
  glBindVertexArray(shadowQuad_.id());
  glBindBuffer(GL_ARRAY_BUFFER, shadowCorners_.id());
  glBufferData(GL_ARRAY_BUFFER, sizeof(Corners), Corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
  shadowIndices_.BindFor(1);

  particle_ = BuildProgram(shaders::ParticleVertex, shaders::ParticleFragment, error);
  if (!particle_) return false;
  particleViewProjection_ = glGetUniformLocation(particle_.id(), "uViewProjection");
  particleVao_ = MakeVertexArray();
  particleVertices_ = MakeBuffer();
  glBindVertexArray(particleVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, particleVertices_.id());
  const GLsizei stride = sizeof(ParticleVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleVertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
  // Index room for 256 quads to begin with; DrawParticles asks again with the real count.
  particleIndices_.BindFor(256);
  // Unbound so that a later index buffer binding does not replace the one recorded in the particle
  // vertex array.
  glBindVertexArray(0);
  return true;
}

void ScenePass::DrawCamera(const Camera& camera, const SceneContents& contents, glm::ivec4 viewport,
                           bool wholeFrame, MeshCache& meshes, TextureCache& textures, bool useStills,
                           glm::ivec2 framebuffer) {
  drawCalls_ = 0;
  indices_ = 0;
  fromStill_ = false;
  glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
  // Clears stay inside the camera's own rectangle; one over the whole frame needs no scissor,
  // which lets the driver clear without drawing.
  if (wholeFrame) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
  }

  const glm::mat4 viewProjection = camera.viewProjectionMatrix();
  const LightingSettings& light = contents.lighting;
  glUseProgram(lit_.id());
  glUniformMatrix4fv(litU_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  // The setting's direction is turned round, because the shader takes the direction towards the
  // light.
  const glm::vec3 toLight = -glm::normalize(light.direction);
  glUniform3fv(litU_.toLight, 1, glm::value_ptr(toLight));
  // The intensity scales the light in linear terms: (colour · intensity^(1/2.2))^2.2.
  const glm::vec3 lightLinear = ToLinear(light.color) * std::max(light.intensity, 0.0f);
  glUniform3fv(litU_.lightLinear, 1, glm::value_ptr(lightLinear));
  const glm::vec3 ambientLinear = ToLinear(light.ambientColor);
  glUniform3fv(litU_.ambientLinear, 1, glm::value_ptr(ambientLinear));
  const glm::vec3 eye = camera.transform().position();
  glUniform3fv(litU_.cameraPosition, 1, glm::value_ptr(eye));
  // Pixels a unit spans at a unit's depth, for the meshes' detail by their size on screen.
  eye_ = eye;
  forward_ = camera.transform().forward();
  // Half the viewport's height over the tangent of half the vertical field of view. A height of
  // 1080 pixels at 60 degrees gives 540 / 0.577, about 935: one unit at depth 1 covers 935 pixels,
  // and at depth 10 about 94.
  focalPixels_ = 0.5f * static_cast<float>(viewport.w) / std::tan(glm::radians(camera.fieldOfView) * 0.5f);

  opaqueScratch_.clear();
  transparentScratch_.clear();
  stillScratch_.clear();
  const glm::vec3 forward = camera.transform().forward();
  for (const MeshRenderer* m : contents.meshes) {
    if (!Visible(camera, *m)) continue;
    // Depth is measured along the view direction from the object's origin, not as a straight
    // distance to the eye. Both sorts use it as their key.
    const float depth = glm::dot(m->transform().position() - eye, forward);
    (m->material.transparent ? transparentScratch_ : opaqueScratch_).emplace_back(depth, m);
  }
  // Opaque things near to far: whatever lies behind a ball or the board then fails the depth
  // test before it is shaded, which on a software rasteriser is most of a frame's cost.
  std::stable_sort(opaqueScratch_.begin(), opaqueScratch_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  // Only a camera that clears to its colour can use a still picture, because the picture contains
  // that background too. This runs after the sort, so PrepareStill receives the opaque list near
  // to far.
  const StillUse still = useStills && camera.clearFlags == Camera::ClearFlags::SolidColor
                             ? PrepareStill(camera, viewProjection, contents, viewport, framebuffer)
                             : StillUse::None;
  // A depth clear obeys the depth mask, so writing must be on before any of the clears below.
  glDepthMask(GL_TRUE);
  if (still == StillUse::Copy) {
    // The still picture is the frame's colour where the camera looks; the depth of what it
    // shows is drawn again (no shading: a fraction of the cost) for the moving things to meet.
    glClear(GL_DEPTH_BUFFER_BIT);
    stills_.back().picture.CopyInto(viewport);
    ++drawCalls_;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const auto& entry : stillScratch_) DrawMesh(*entry.second, meshes, textures);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    fromStill_ = true;
  } else if (camera.clearFlags == Camera::ClearFlags::SolidColor) {
    const glm::vec4 c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The picture has to be taken before anything that moves is drawn, or that would be frozen
    // into it. The depth of the still meshes is already in the frame, so the moving ones are
    // tested against it as usual.
    if (still == StillUse::Take) {
      // The still things first, alone, and the picture taken of them; the frame goes on from there.
      for (const auto& entry : stillScratch_) DrawMesh(*entry.second, meshes, textures);
      stills_.back().picture.Take(std::move(askedScratch_), viewport);
    }
  } else {
    // Whatever colour is already in the rectangle stays, and this camera draws on top of it.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // After Copy or Take this list holds only the meshes that are not static; after None it holds
  // all visible opaque ones.
  for (const auto& entry : opaqueScratch_) DrawMesh(*entry.second, meshes, textures);

  // Comes after the opaque meshes so that the disks darken a floor already drawn, and before the
  // transparent ones so that those blend over the shadows.
  DrawShadows(camera, contents, viewProjection);

  if (!transparentScratch_.empty()) {
    // Far to near, because blending mixes each surface with what is already behind it.
    std::stable_sort(transparentScratch_.begin(), transparentScratch_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // DrawShadows may have left its own program in use, and DrawMesh sets uniforms of the lit one.
    glUseProgram(lit_.id());
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 ·
    // 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent meshes are still hidden by nearer opaque ones, but leave no depth that would cut
    // off things drawn after them.
    glDepthMask(GL_FALSE);
    for (const auto& entry : transparentScratch_) DrawMesh(*entry.second, meshes, textures);
  }

  DrawParticles(camera, contents, viewProjection);

  // The passes above leave blending, culling and depth writes as they last needed them, so the
  // state is put back here for whatever draws next.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glFrontFace(GL_CW);
  glBindVertexArray(0);
}

// A picture is taken only when the same content is asked for twice running. With nothing changing,
// the first frame returns None and remembers the content, the second returns Take, and later ones
// return Copy while the picture still shows it. A camera that moves every frame keeps getting None
// and never pays for a picture.
ScenePass::StillUse ScenePass::PrepareStill(const Camera& camera, const glm::mat4& viewProjection,
                                            const SceneContents& contents, glm::ivec4 viewport,
                                            glm::ivec2 framebuffer) {
  auto found = std::find_if(stills_.begin(), stills_.end(), [&](const CameraStill& s) { return s.camera == &camera; });
  if (found == stills_.end()) {
    stills_.emplace_back();
    // Adding an entry may move the vector's storage, so the iterator is fetched anew.
    found = std::prev(stills_.end());
    found->camera = &camera;
  }
  // The one in use goes last, where DrawCamera finds it.
  std::rotate(found, std::next(found), stills_.end());
  CameraStill& still = stills_.back();
  still.used = true;

  // Splits the static meshes off while both lists stay near to far. Transparent meshes are not in
  // this list, so they are never part of a picture, even when static.
  std::erase_if(opaqueScratch_, [&](const auto& entry) {
    if (!entry.second->isStatic) return false;
    stillScratch_.push_back(entry);
    return true;
  });
  if (stillScratch_.empty()) return StillUse::None;
  // The scratch content is reused from frame to frame. It may have been moved from by Take or
  // swapped below, so every field used in the comparison is set again here.
  StillPicture::Content& asked = askedScratch_;
  asked.items.clear();
  asked.framebuffer = framebuffer;
  asked.viewport = viewport;
  asked.viewProjection = viewProjection;
  asked.eye = camera.transform().position();
  asked.clearColor = camera.backgroundColor;
  asked.lighting = contents.lighting;
  for (const auto& entry : stillScratch_) {
    const MeshRenderer& r = *entry.second;
    // The versions are kept beside the pointers so that a mesh or texture altered in place counts
    // as different content. No texture counts as version 0.
    asked.items.push_back({r.mesh, r.mesh->version(), r.material.texture ? r.material.texture->version() : 0,
                           r.transform().localToWorldMatrix(), r.material});
  }
  if (still.picture.Shows(asked)) return StillUse::Copy;
  if (asked == still.picture.lastAsked) return StillUse::Take;
  // The swap remembers the new content and hands the old one's storage back for reuse. From here
  // on, asked holds the previous content.
  std::swap(still.picture.lastAsked, asked);
  // Drawn with the rest, in the same near-to-far order.
  opaqueScratch_.insert(opaqueScratch_.end(), stillScratch_.begin(), stillScratch_.end());
  // The static meshes were appended as a block, so the order must be made again: depths 2, 5
  // followed by 1, 3 become 1, 2, 3, 5.
  std::stable_sort(opaqueScratch_.begin(), opaqueScratch_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  stillScratch_.clear();
  return StillUse::None;
}

// Meant to be called after a frame's cameras are drawn. Only PrepareStill sets the mark, so a
// camera drawn without stills since the last call loses its picture as well. The marks of those
// kept are then cleared for the next round.
void ScenePass::ReleaseUnusedStills() {
  for (CameraStill& still : stills_)
    if (!still.used) still.picture.Release();
  std::erase_if(stills_, [](const CameraStill& s) { return !s.used; });
  for (CameraStill& still : stills_) still.used = false;
}

// Estimates the mesh's radius on screen from the eye, forward axis and focal length that
// DrawCamera stored for the current camera. The result refers either to the caller's own pointer
// or to one inside the mesh, so it must not outlive them.
const MeshPtr& ScenePass::DetailFor(const Mesh& mesh, const MeshPtr& full, const glm::mat4& model) const {
  if (mesh.coarser.empty() || focalPixels_ <= 0.0f) return full;
  const glm::vec3 centre(model * glm::vec4(mesh.boundsCenter(), 1.0f));
  const float depth = glm::dot(centre - eye_, forward_);
  // With its centre level with or behind the eye a mesh has no meaningful size on screen, though
  // part of it may still show, so the full one is used.
  if (depth <= 0.0f) return full;
  // The columns of the matrix hold the scaled axes. Taking the longest one errs towards more
  // detail.
  const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
  const glm::vec3 half = (mesh.boundsMax() - mesh.boundsMin()) * 0.5f;
  // A half size of 0.5 at scale 2, with a focal length of 935 pixels and a depth of 20, gives 0.5
  // · 2 · 935 / 20, about 47 pixels.
  const float pixels = std::max({half.x, half.y, half.z}) * scale * focalPixels_ / depth;
  const MeshPtr* chosen = &full;
  // The last level that fits wins, so levels should run from the largest screenRadius to the
  // smallest. At 47 pixels, levels of 60 and 30 give the first one; at 20 pixels, the second.
  for (const Mesh::Detail& level : mesh.coarser)
    if (level.mesh && pixels <= level.screenRadius) chosen = &level.mesh;
  return *chosen;
}

// Expects the lit program in use and texture unit 0 active. Depth, blending and colour writes are
// left as the caller set them, which lets the same method serve the opaque, transparent and
// depth-only passes.
void ScenePass::DrawMesh(const MeshRenderer& r, MeshCache& meshes, TextureCache& textures) {
  const GLuint texture = textures.Resolve(r.material.texture);
  const glm::mat4 model = r.transform().localToWorldMatrix();
  const MeshCache::GpuMesh* gpu = meshes.Bind(DetailFor(*r.mesh, r.mesh, model));
  // A mesh that could not be bound is skipped and adds nothing to the counts.
  if (!gpu) return;
  // The inverse transpose keeps normals perpendicular to the surface under uneven scale:
  // stretching x by 2 multiplies a normal's x by 0.5.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
  // Our meshes wind clockwise on screen when seen from outside; a mirroring scale turns that over.
  glFrontFace(glm::determinant(glm::mat3(model)) < 0.0f ? GL_CCW : GL_CW);
  if (r.material.doubleSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  const Material& mat = r.material;
  glUniformMatrix4fv(litU_.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(litU_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform4fv(litU_.color, 1, glm::value_ptr(mat.color));
  glUniform1i(litU_.unlit, mat.unlit ? 1 : 0);
  glUniform1i(litU_.transparent, mat.transparent ? 1 : 0);
  glUniform1f(litU_.specular, mat.specular);
  glUniform1f(litU_.shininess, std::max(mat.shininess, 1.0f));
  glUniform1f(litU_.rim, mat.rim);
  glUniform1f(litU_.emission, mat.emission);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
  ++drawCalls_;
  indices_ += gpu->indexCount;
}

// Each caster gets one flat disk on the floor straight below its centre, whatever the light's
// direction. The higher the caster, the fainter, smaller and softer the disk.
void ScenePass::DrawShadows(const Camera& camera, const SceneContents& contents,
                            const glm::mat4& viewProjection) {
  const LightingSettings& light = contents.lighting;
  bool started = false;
  for (const MeshRenderer* m : contents.meshes) {
    if (!m->castShadow || !Visible(camera, *m)) continue;
    const Transform& t = m->transform();
    // A mirroring scale is negative; the absolute value keeps the sizes below positive.
    const glm::vec3 scale = glm::abs(t.lossyScale());
    const glm::vec3 half = (m->mesh->boundsMax() - m->mesh->boundsMin()) * 0.5f * scale;
    const glm::vec3 centre = t.TransformPoint(m->mesh->boundsCenter());
    // A radius set on the renderer wins; otherwise the wider of the two horizontal half sizes is
    // taken, so half sizes of 1 and 2 give 2.
    const float radius = m->shadowRadius > 0.0f ? m->shadowRadius : std::max(half.x, half.z);
    // Height of the caster's underside above the floor: touching gives the darkest, tightest disk.
    const float height = centre.y - half.y - light.shadowFloorHeight;
    if (radius <= 0.0f || centre.y < light.shadowFloorHeight) continue;
    // 0 when the underside touches or dips below the floor, 1 at the fade height, where the shadow
    // is gone. The small minimum avoids dividing by zero.
    const float fade = std::clamp(height / std::max(light.shadowFadeHeight, 1e-3f), 0.0f, 1.0f);
    if (fade >= 1.0f) continue;
    // The state is set up at the first disk that is really drawn, so a view without shadows
    // changes nothing.
    if (!started) {
      started = true;
      glUseProgram(shadow_.id());
      glUniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
      glBindVertexArray(shadowQuad_.id());
      glEnable(GL_BLEND);
      // The zero and one factors leave the frame's alpha as it was; only the colour is darkened.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      // The floor is drawn at the same height; pull the disk towards the camera to win.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-2.0f, -4.0f);
    }
    // At a quarter of the fade height, fade is 0.25: strength is multiplied by 0.75 · 0.75 =
    // 0.5625, the radius by 0.9375, and softness is 0.6875.
    const float alpha = light.shadowStrength * (1.0f - fade) * (1.0f - fade);
    glUniform3f(shadowCenter_, centre.x, light.shadowFloorHeight, centre.z);
    glUniform1f(shadowRadius_, radius * (1.05f - 0.45f * fade));
    glUniform1f(shadowAlpha_, alpha);
    glUniform1f(shadowSoftness_, 0.6f + 0.35f * fade);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  if (started) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
}

// Puts the quads of all visible bursts into one buffer, blended ones first, and draws them with at
// most two calls. The particles are not sorted by depth. Blending and the depth mask are left
// changed for DrawCamera to put back.
void ScenePass::DrawParticles(const Camera& camera, const SceneContents& contents,
                              const glm::mat4& viewProjection) {
  particleScratch_.clear();
  // Quads are spanned by the camera's own axes, so they always face it.
  const glm::vec3 right = camera.transform().right(), up = camera.transform().up();
  std::size_t blendedQuads = 0;
  // Normally blended bursts first, then the glowing ones on top.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ParticleBurst* burst : contents.bursts) {
      if (burst->additive != (pass == 1) || !Visible(camera, *burst)) continue;
      for (const ParticleBurst::Particle& p : burst->particles()) {
        const float half = burst->SizeOf(p) * 0.5f;
        const glm::vec4 color = burst->ColorOf(p);
        for (const glm::vec2& c : Corners)
          particleScratch_.push_back({p.position + (right * c.x + up * c.y) * half, c, color});
      }
    }
    // Marks where the blended quads end and the additive ones begin in the shared buffer.
    if (pass == 0) blendedQuads = particleScratch_.size() / 4;
  }
  const std::size_t quads = particleScratch_.size() / 4;
  if (quads == 0) return;
  glUseProgram(particle_.id());
  glUniformMatrix4fv(particleViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glBindVertexArray(particleVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, particleVertices_.id());
  // Giving the buffer new storage each time lets the driver avoid waiting for draws that still
  // read the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleScratch_.size() * sizeof(ParticleVertex)),
               particleScratch_.data(), GL_STREAM_DRAW);
  // Must follow the binding of the particle vertex array, which records the index buffer.
  particleIndices_.BindFor(quads);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (blendedQuads > 0) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(blendedQuads * 6), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  if (quads > blendedQuads) {
    // Additive: the colour is added to what is there without dimming it, so the order among these
    // quads does not matter.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((quads - blendedQuads) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(blendedQuads * 6 * sizeof(std::uint32_t)));
    // The offset above is in bytes: after 3 blended quads it is 3 · 6 · 4 = 72.
    ++drawCalls_;
  }
}

}  // namespace engine::gl
