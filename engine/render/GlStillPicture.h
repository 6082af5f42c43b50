#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlObjects.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine::gl {

// What a camera sees of the things that never move (a court's floor, wall and stands): its clear
// colour and those meshes, taken once from a frame into a picture of the frame's size and copied
// into every frame from there, pixel for pixel, instead of being lit again each time. What the picture shows
// is kept beside it by value (the camera, the lighting, every still mesh's place, geometry and
// look), so any change to any of it is noticed and drawn anew: a flag set by mistake costs time,
// never a wrong picture.
class StillPicture {
 public:
  struct Item {
    MeshPtr mesh;  // held, so that no other mesh can take its place unnoticed
    std::uint64_t meshVersion = 0;
    std::uint64_t textureVersion = 0;
    glm::mat4 model{1.0f};
    Material material;
  };
  struct Content {
    glm::ivec2 framebuffer{0};
    glm::ivec4 viewport{0};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec4 clearColor{0.0f};
    LightingSettings lighting;
    std::vector<Item> items;  // in drawing order
    bool operator==(const Content& other) const;
  };

  // The picture shows exactly this.
  bool Shows(const Content& content) const { return made_ && shown_ == content; }
  // Takes the picture from the frame being drawn, which shows `content` inside `rect` (and
  // nothing else yet): the framebuffer bound for drawing and the colour buffer to read there.
  // False when the driver refuses the picture's buffers.
  bool Take(Content content, glm::ivec4 rect);
  // Copies the picture's rectangle into the bound draw framebuffer, pixel for pixel.
  void CopyInto(glm::ivec4 rect) const;
  // Lets the picture and what it held go.
  void Release();

  // What the frame before asked for: a picture is made only for what stayed the same for two
  // frames, so that something that changes every frame is drawn as usual, not drawn twice.
  Content lastAsked;

 private:
  Content shown_;
  bool made_ = false;
  Framebuffer fbo_;
  TextureName color_;
  glm::ivec2 size_{0};
};

}  // namespace engine::gl
