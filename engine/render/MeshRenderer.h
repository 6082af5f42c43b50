#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Draws a mesh with a material at its object's transform while enabled and active.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr m, Material mat) : mesh(std::move(m)), material(std::move(mat)) {}

  MeshPtr mesh;
  Material material;
  // A soft round shadow on the floor right below the object (balls).
  bool castShadow = false;
  // Radius of that shadow at floor contact; 0 takes it from the mesh's bounds and scale.
  float shadowRadius = 0.0f;
  // Never moves nor changes while shown (a floor, a wall, the stands): drawn once into its
  // camera's still picture and copied from there into each frame. The renderer notices any
  // change all the same and draws the picture anew, so a wrong flag costs time, not the picture.
  bool isStatic = false;
  // Never drawn on screen, only out of sight while its scene is got ready: the look of objects
  // the scene makes later (a thrown ball and its shadow), so that their textures are up and the
  // driver has compiled their states before the first of them appears.
  bool preparationOnly = false;
};

}  // namespace engine
